// The one way the UI reaches the native backend: command and event access,
// one wrapper per command with its behaviour outside the desktop app, and the
// pure path helpers the rest of the front end shares.
import type { ShellCallName } from './desktop';

type DesktopApi = typeof import('./desktop');

let desktopApi: Promise<DesktopApi> | null = null;

/** True inside the desktop app, where the shell has put its bridge object on `window`. */
export function isDesktop(): boolean {
  return typeof window !== 'undefined' && typeof window.tesselShell === 'object' && window.tesselShell !== null;
}

function desktop(): Promise<DesktopApi> {
  if (!isDesktop()) return Promise.reject(new Error('This needs the Tessel desktop app.'));
  desktopApi ??= import('./desktop').catch((err: unknown) => {
    // A chunk that failed to load once may load on the next try.
    desktopApi = null;
    throw err;
  });
  return desktopApi;
}

/** Runs a backend command. Rejects with the shell's own rejection value, unchanged. */
export async function invoke<T = unknown>(command: string, args?: object): Promise<T> {
  const api = await desktop();
  return api.invoke<T>(command, args);
}

/** Subscribes to a backend event; outside the desktop app nothing arrives and unsubscribing does nothing. */
export async function listen<T = unknown>(event: string, handler: (payload: T) => void): Promise<() => void> {
  if (!isDesktop()) return () => {};
  const api = await desktop();
  return api.listen<T>(event, handler);
}

/** One of the shell's own window or process calls. */
export async function shellCall<T = unknown>(name: ShellCallName, args?: object): Promise<T> {
  const api = await desktop();
  return api.call<T>(name, args);
}

/** Paths that reached the app before the UI was ready (command line, open events). */
export async function initialOpenPaths(): Promise<string[]> {
  if (!isDesktop()) return [];
  const paths = await invoke<unknown>('initial_open_paths');
  return Array.isArray(paths) ? paths.filter((p): p is string => typeof p === 'string') : [];
}

/** Whether a setup-recovery flow holds the window hidden; a failure counts as no. */
export async function isSetupRestoreActive(): Promise<boolean> {
  if (!isDesktop()) return false;
  try {
    return (await invoke<unknown>('is_setup_restore_active')) === true;
  } catch {
    return false;
  }
}

/** The last segment of a path, split at `/` or `\`. */
export function baseName(path: string): string {
  const parts = path.split(/[/\\]/);
  return parts[parts.length - 1] ?? '';
}

/** The text the UI shows for any failure; backend failures show their `message` unchanged. */
export function errorMessage(err: unknown): string {
  if (err instanceof Error) return err.message;
  if (typeof err === 'string') return err;
  if (typeof err === 'object' && err !== null) {
    const { message, error, code } = err as Record<string, unknown>;
    if (typeof message === 'string') return message;
    if (typeof error === 'string') return error;
    if (typeof code === 'string') return code;
    try {
      return JSON.stringify(err);
    } catch {
      return String(err);
    }
  }
  return String(err);
}
