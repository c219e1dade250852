// Opening documents by every route: a path, a web address, the URL dialog, the
// recent list, the open dialog, the clipboard, and a sibling file stepping into a tab.
import {
  errorMessage,
  grantKnownFileToken,
  isUnsupportedExtension,
  openFileDialog,
  openLinkedDocument,
  readClipboardContent,
  readDocument,
  recordRecent,
  type ReadDocument,
  type RecentFile,
} from '../bridge';
import { logEvent, logPerf } from '../diagnostics';
import { detectFormat, traitsOf } from '../formats';
import { readFileDraft } from '../saving';
import { takeEarlyRead } from '../session/early';
import { fileDraftKey, storageRemove } from '../settings/storage';
import type { Core, OpenOptions } from './core';
import { rememberUrl } from './recentUrls';
import {
  CLIPBOARD_EMPTY,
  isAppOrigin,
  isLocalPathForm,
  localDocumentPath,
  normalizeLiveUrl,
  OPEN_URL_INVALID,
  OPEN_URL_OWN_ORIGIN,
  PASTED_FROM_CLIPBOARD,
  unsupportedMessage,
  URL_DIALOG_INVALID,
  webDisplayName,
} from './rules';
import { ensureView, setChanged, upsertDoc } from './state';
import type { ViewMode } from './types';

export function createOpening(core: Core) {
  const { update, edits, doc, setError } = core;

  /** The unsaved edits of a previous run come back when the draft was made against the text just read. */
  function applyFileDraft(record: ReadDocument): void {
    if (!traitsOf(record.format).draftOutlivesQuit) return;
    const draft = readFileDraft(record.path);
    if (draft && draft.base === record.content && draft.text !== record.content) edits.setEdit(record.path, draft.text);
    else storageRemove(fileDraftKey(record.path));
  }

  async function open(path: string, opts: OpenOptions = {}): Promise<string | null> {
    setError(null);
    logEvent('open:start', path);
    const started = performance.now();
    if (isUnsupportedExtension(path)) {
      setError(unsupportedMessage(path));
      logEvent('open:unsupported', path);
      return null;
    }
    update((s) => ({ ...s, openingPath: path }));
    // The pane's code loads while the file is read, on the format its name tells.
    core.preload?.(detectFormat(path));
    try {
      const record = await (takeEarlyRead(path) ?? readDocument(path));
      await opts.after?.catch(() => {});
      const detail = `${record.format}:${record.displayName}`;
      logPerf('open:read', started, detail);
      update((s) => ensureView(upsertDoc(s, record), record));
      applyFileDraft(record);
      core.preload?.(record.format, record);
      if (!opts.background) core.ops.activate(record.path);
      void Promise.allSettled([recordRecent(record.path), core.ops.refreshPinned(record.path)]).then(() =>
        opts.deferLibraryRefresh ? undefined : core.ops.refreshRecent(),
      );
      logPerf('open:ready', started, detail);
      return record.path;
    } catch (err) {
      const message = errorMessage(err);
      setError(message);
      logPerf('open:error', started, message);
      return null;
    } finally {
      update((s) => (s.openingPath === path ? { ...s, openingPath: null } : s));
    }
  }

  function openLiveUrl(text: string, opts: { background?: boolean } = {}): string | null {
    const url = normalizeLiveUrl(text);
    if (url === null) {
      setError(OPEN_URL_INVALID);
      return null;
    }
    if (isAppOrigin(url, core.origin)) {
      setError(OPEN_URL_OWN_ORIGIN);
      return null;
    }
    const path = `web:${url}`;
    if (!doc(path)) {
      update((s) =>
        ensureView(upsertDoc(s, { path, displayName: webDisplayName(url), format: 'web', content: '', web: { kind: 'url', url } }), {
          path,
          format: 'web',
        }),
      );
      core.preload?.('web');
    }
    if (!opts.background) core.ops.activate(path);
    return path;
  }

  /** A web address the user chose: remembered among the recent URLs, then opened. */
  function openUserUrl(text: string, opts: { background?: boolean } = {}): string | null {
    const url = normalizeLiveUrl(text);
    if (url !== null) rememberUrl(url);
    return openLiveUrl(text, opts);
  }

  async function openLocalPath(path: string): Promise<string | null> {
    let target: string | null;
    try {
      target = await openLinkedDocument(path, null);
    } catch (err) {
      setError(errorMessage(err));
      return null;
    }
    return open(target ?? path);
  }

  /**
   * The URL dialog's submission. Answers the inline error to show, or null when
   * the text was accepted (the dialog closes and the location opens).
   */
  function submitLocation(text: string): string | null {
    const trimmed = text.trim();
    if (trimmed === '') return null;
    if (normalizeLiveUrl(trimmed) === null && !isLocalPathForm(trimmed)) return URL_DIALOG_INVALID;
    update((s) => ({ ...s, urlDialogOpen: false }));
    const local = localDocumentPath(trimmed);
    if (local !== null) void openLocalPath(local);
    else openUserUrl(trimmed);
    return null;
  }

  function openUrlDialog(shown = true): void {
    update((s) => ({ ...s, urlDialogOpen: shown }));
  }

  async function openRecent(entry: RecentFile): Promise<void> {
    let path: string | null;
    try {
      path = await grantKnownFileToken(entry.token);
    } catch (err) {
      setError(errorMessage(err));
      return;
    }
    if (path === null) return;
    if (doc(path)) core.ops.activate(path);
    else await open(path);
  }

  async function onOpenDialog(): Promise<void> {
    let path: string | null;
    try {
      path = await openFileDialog();
    } catch (err) {
      setError(errorMessage(err));
      return;
    }
    if (path !== null) await open(path);
  }

  async function openFromClipboard(): Promise<void> {
    const content = await readClipboardContent();
    switch (content.kind) {
      case 'files':
        for (const path of content.paths) await open(path);
        return;
      case 'image':
        await open(content.path);
        return;
      case 'text': {
        // An absolute path also reads as an address ("/a/b.md" → "https:///a/b.md"), so paths are recognised first.
        const local = localDocumentPath(content.text);
        if (local !== null) await openLocalPath(local);
        else if (normalizeLiveUrl(content.text) !== null) openUserUrl(content.text);
        else core.ops.duplicateAsDraft(content.text, PASTED_FROM_CLIPBOARD);
        return;
      }
      case 'empty':
        core.toast(CLIPBOARD_EMPTY);
    }
  }

  /**
   * Steps a tab from `from` to its sibling file `to` (the images of a folder): the sibling takes
   * the tab, unless `from` has unsaved changes (then it opens in a tab of its own) or is open already.
   */
  async function openImageSibling(from: string, to: string): Promise<void> {
    if (to === from) return;
    const current = doc(from);
    if (current && core.isDirty(current)) {
      await open(to);
      return;
    }
    if (doc(to)) {
      core.ops.activate(to);
      return;
    }
    try {
      const record = await readDocument(to);
      update((s) => {
        let next = upsertDoc(s, record, from);
        const views = { ...next.views, [record.path]: 'preview' as ViewMode };
        const viewMeta = { ...next.viewMeta, [record.path]: {} };
        if (record.path !== from) {
          delete views[from];
          delete viewMeta[from];
        }
        next = setChanged({ ...next, views, viewMeta }, from, false);
        if (record.path !== from) {
          const fingerprints = { ...next.fingerprints };
          delete fingerprints[from];
          next = {
            ...next,
            fingerprints,
            activePath: next.activePath === from ? null : next.activePath,
            activationOrder: next.activationOrder.filter((p) => p !== from),
          };
        }
        return next;
      });
      core.ops.activate(record.path);
      void core.ops.refreshPinned(record.path);
    } catch (err) {
      setError(errorMessage(err));
    }
  }

  return {
    open,
    openLiveUrl,
    openUserUrl,
    submitLocation,
    openUrlDialog,
    openRecent,
    onOpenDialog,
    openFromClipboard,
    openImageSibling,
  };
}
