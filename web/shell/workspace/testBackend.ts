// A small in-memory backend for workspace tests: files with fingerprints, grants,
// recent entries and the clipboard, answered through the fake shell.
import { installFakeShell } from '../testShell';

export interface FakeFile {
  content: string;
  mtime: number;
}

export function installFakeBackend(files: Record<string, string> = {}, extra: Record<string, (args?: object) => unknown> = {}) {
  const disk = new Map<string, FakeFile>(Object.entries(files).map(([path, content]) => [path, { content, mtime: 1000 }]));
  let clipboard: unknown = { kind: 'empty' };
  const fingerprint = (path: string) => {
    const file = disk.get(path);
    if (!file) throw { code: 'not_found', message: `File not found: ${path}` };
    return { mtime_ms: file.mtime, size: new TextEncoder().encode(file.content).length };
  };
  const shell = installFakeShell({
    read_document: (args) => {
      const { path } = args as { path: string };
      const file = disk.get(path);
      if (!file) throw { code: 'not_found', message: `File not found: ${path}` };
      const binary = /\.(pdf|docx|png|jpe?g)$/i.test(path);
      return { path, content: binary ? '' : file.content, encoding: 'UTF-8', ...fingerprint(path), ...(binary ? { stream_token: 'stream-0123' } : {}) };
    },
    file_fingerprint: (args) => fingerprint((args as { path: string }).path),
    record_recent: () => null,
    is_pinned_path: () => false,
    list_recent: () => [],
    watch_files: () => null,
    revoke_path: () => null,
    save_view_state: () => null,
    initial_open_paths: () => [],
    is_setup_restore_active: () => false,
    read_clipboard_content: () => clipboard,
    open_linked_document: (args) => (args as { target: string }).target,
    grant_known_file_token: (args) => (args as { token: string }).token,
    save_file_dialog: () => null,
    load_session: () => [],
    save_session: () => null,
    clear_session: () => null,
    load_setup_recovery: () => null,
    save_setup_recovery: () => null,
    clear_setup_recovery: () => null,
    write_document: (args) => {
      const { path, content } = args as { path: string; content: string };
      const file = disk.get(path);
      disk.set(path, { content, mtime: (file?.mtime ?? 0) + 1 });
      return 'UTF-8';
    },
    ...extra,
  });
  return {
    shell,
    disk,
    /** Another program changes a file. */
    change(path: string, content: string) {
      const file = disk.get(path);
      disk.set(path, { content, mtime: (file?.mtime ?? 0) + 1000 });
    },
    setClipboard(value: unknown) {
      clipboard = value;
    },
    /** The backend commands called so far, with their arguments. */
    calls(command?: string) {
      return shell.invoke.mock.calls.filter(([name]) => command === undefined || name === command).map(([name, args]) => [name, args]);
    },
  };
}
