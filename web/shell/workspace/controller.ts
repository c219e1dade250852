// The workspace's operations: opening documents by every route, activation,
// closing and reopening, changes on disk, view state and the registries panes
// hand their callbacks to. One controller per window; React reads its state
// through `useWorkspaceState`.
import { useSyncExternalStore } from 'react';
import {
  baseName,
  errorMessage,
  fileFingerprint,
  grantKnownFileToken,
  isPinnedPath,
  isUnsupportedExtension,
  isUntitled,
  listRecent,
  openFileDialog,
  openLinkedDocument,
  readClipboardContent,
  readDocument,
  recordRecent,
  revokePath,
  saveViewState,
  togglePin,
  watchFiles,
  writeDocument,
  writeDocumentBase64,
  type ReadDocument,
  type RecentFile,
} from '../bridge';
import { logEvent, logPerf } from '../diagnostics';
import type { SearchProvider } from '../find';
import { draftKey, fileDraftKey, storageGet, storageRemove } from '../settings/storage';
import { EditStore } from './edits';
import type { DocxMenuApi } from './paneProps';
import { rememberUrl } from './recentUrls';
import {
  CLIPBOARD_EMPTY,
  decideReload,
  isAppOrigin,
  isDirty,
  isLocalFile,
  isLocalPathForm,
  isTextEdited,
  localDocumentPath,
  normalizeLiveUrl,
  OPEN_URL_INVALID,
  OPEN_URL_OWN_ORIGIN,
  PASTED_FROM_CLIPBOARD,
  RELOAD_FAILED,
  titleFor,
  unsupportedMessage,
  URL_DIALOG_INVALID,
  watchList,
  webDisplayName,
} from './rules';
import {
  activate as activateIn,
  addDraft,
  addMdxGrant,
  bumpApply,
  closeDoc,
  emptyState,
  ensureView,
  findDoc,
  mergeViewMeta,
  popClosed,
  setFlag,
  setView,
  upsertDoc,
} from './state';
import type { DocumentFormat, HtmlPageBuffer, OpenDocument, ViewMeta, ViewMode, WorkspaceState } from './types';

export const VIEW_STATE_DELAY_MS = 400;

export interface OpenOptions {
  background?: boolean;
  deferLibraryRefresh?: boolean;
}

export interface ControllerOptions {
  /** Shows a short info toast. */
  notify?: (text: string) => void;
  /** Starts loading the pane code of a format in the background. */
  preload?: (format: DocumentFormat) => void;
  /** The application's own origin, which URL tabs must never frame. */
  origin?: string;
  now?: () => number;
}

/** A pane's serialiser: DOCX `() → bytes`, image `(format) → {buffer, mime}`. */
export type SaveFunction = (...args: never[]) => unknown;

export type PrintFunction = () => boolean | Promise<boolean>;

export type WorkspaceController = ReturnType<typeof createWorkspaceController>;

interface TextDraft {
  base: string;
  text: string;
}

function readFileDraft(path: string): TextDraft | null {
  const text = storageGet(fileDraftKey(path));
  if (text === null) return null;
  try {
    const value = JSON.parse(text) as Partial<TextDraft>;
    return typeof value.base === 'string' && typeof value.text === 'string' ? { base: value.base, text: value.text } : null;
  } catch {
    return null;
  }
}

export function createWorkspaceController(options: ControllerOptions = {}) {
  const notify = options.notify ?? (() => {});
  const now = options.now ?? Date.now;
  const origin = options.origin ?? (typeof window === 'undefined' ? '' : window.location.origin);
  const edits = new EditStore();
  let state = emptyState();
  const listeners = new Set<() => void>();
  const selfSaved = new Map<string, number>();
  const searchProviders = new Map<string, SearchProvider>();
  const saveFunctions = new Map<string, SaveFunction>();
  const printFunctions = new Map<string, PrintFunction>();
  const docxMenus = new Map<string, DocxMenuApi>();
  const searchListeners = new Set<() => void>();
  let watched = '';
  let viewTimer: ReturnType<typeof setTimeout> | null = null;
  const viewPending = new Set<string>();

  // -------------------------------------------------------------------------
  // State

  function getState(): WorkspaceState {
    return state;
  }

  function subscribe(listener: () => void): () => void {
    listeners.add(listener);
    return () => listeners.delete(listener);
  }

  function update(change: (current: WorkspaceState) => WorkspaceState): void {
    const next = change(state);
    if (next === state) return;
    state = next;
    syncWatch();
    for (const listener of [...listeners]) listener();
  }

  function syncWatch(): void {
    const list = watchList(state);
    const key = list.join('\n');
    if (key === watched) return;
    watched = key;
    // A failure is not the user's business; the diagnostics trail records it as an unhandled rejection.
    void watchFiles(list);
  }

  const setError = (text: string | null) => update((s) => (s.errorText === text ? s : { ...s, errorText: text }));

  const doc = (path: string | null) => findDoc(state, path);
  const dirty = (record: OpenDocument) => isDirty(record, state, edits.getEditSnapshot);
  const title = (record: OpenDocument) => titleFor(record, edits.getEditSnapshot(record.path));

  // -------------------------------------------------------------------------
  // Library (recent and pinned)

  async function refreshPinned(path: string): Promise<void> {
    try {
      const pinned = await isPinnedPath(path);
      update((s) => ({ ...s, pinned: setFlag(s.pinned, path, pinned) }));
    } catch {
      // The star keeps its last known state.
    }
  }

  /** Pins or unpins a local file; a failure keeps the old state. */
  async function togglePinned(path: string): Promise<void> {
    if (!isLocalFile(path)) return;
    try {
      const pinned = await togglePin(path);
      update((s) => ({ ...s, pinned: setFlag(s.pinned, path, pinned) }));
    } catch {
      return;
    }
    await refreshRecent();
  }

  async function refreshRecent(): Promise<void> {
    try {
      const recent = await listRecent();
      update((s) => ({ ...s, recent }));
    } catch {
      // The list keeps its last known entries.
    }
  }

  // -------------------------------------------------------------------------
  // Opening

  function applyFileDraft(record: ReadDocument): void {
    if (record.format !== 'txt') return;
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
    try {
      const record = await readDocument(path);
      const detail = `${record.format}:${record.displayName}`;
      logPerf('open:read', started, detail);
      update((s) => ensureView(upsertDoc(s, record), record));
      applyFileDraft(record);
      options.preload?.(record.format);
      if (!opts.background) activate(record.path);
      const library = Promise.allSettled([recordRecent(record.path), refreshPinned(record.path)]).then(() =>
        opts.deferLibraryRefresh ? undefined : refreshRecent(),
      );
      void library;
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
    if (isAppOrigin(url, origin)) {
      setError(OPEN_URL_OWN_ORIGIN);
      return null;
    }
    const path = `web:${url}`;
    if (!doc(path)) {
      update((s) =>
        ensureView(
          upsertDoc(s, { path, displayName: webDisplayName(url), format: 'web', content: '', web: { kind: 'url', url } }),
          { path, format: 'web' },
        ),
      );
      options.preload?.('web');
    }
    if (!opts.background) activate(path);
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

  async function openRecent(entry: RecentFile): Promise<void> {
    let path: string | null;
    try {
      path = await grantKnownFileToken(entry.token);
    } catch (err) {
      setError(errorMessage(err));
      return;
    }
    if (path === null) return;
    if (doc(path)) activate(path);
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
        else duplicateAsDraft(content.text, PASTED_FROM_CLIPBOARD);
        return;
      }
      case 'empty':
        notify(CLIPBOARD_EMPTY);
    }
  }

  async function openImageSibling(from: string, to: string): Promise<void> {
    if (to === from) return;
    const current = doc(from);
    if (current && dirty(current)) {
      await open(to);
      return;
    }
    if (doc(to)) {
      activate(to);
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
        next = { ...next, views, viewMeta, imageDirty: setFlag(next.imageDirty, from, false) };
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
      activate(record.path);
      void refreshPinned(record.path);
    } catch (err) {
      setError(errorMessage(err));
    }
  }

  // -------------------------------------------------------------------------
  // Drafts

  function newDocument(format: 'txt' | 'md' | 'docx' = 'txt', content = ''): string {
    let path = '';
    update((s) => {
      const result = addDraft(s, format, content);
      path = result.path;
      return result.state;
    });
    if (format !== 'docx') edits.setEdit(path, '');
    return path;
  }

  function duplicateAsDraft(text: string, toast = 'Duplicated as a draft'): string {
    const path = newDocument('txt');
    edits.setEdit(path, text);
    notify(toast);
    return path;
  }

  // -------------------------------------------------------------------------
  // Activation and closing

  function activate(path: string): void {
    update((s) => activateIn(s, path));
  }

  function requestClose(path: string): void {
    const record = doc(path);
    if (!record) return;
    if (!dirty(record)) {
      doClose(path);
      return;
    }
    if (record.format === 'docx' && state.activePath !== path) activate(path);
    update((s) => ({ ...s, closePrompt: path }));
  }

  function doClose(path: string): void {
    if (!doc(path)) return;
    if (isUntitled(path)) storageRemove(draftKey(path));
    else storageRemove(fileDraftKey(path));
    let released: string[] = [];
    update((s) => {
      const result = closeDoc(s, path);
      released = result.released;
      return result.state;
    });
    edits.setEdit(path, undefined);
    searchProviders.delete(path);
    saveFunctions.delete(path);
    printFunctions.delete(path);
    docxMenus.delete(path);
    previewScroll.delete(path);
    viewPending.delete(path);
    for (const grant of released) void revokePath(grant);
  }

  function closeAll(): void {
    for (const record of [...state.openDocs]) if (!dirty(record)) doClose(record.path);
    const first = state.openDocs[0];
    if (!first) return;
    activate(first.path);
    requestClose(first.path);
  }

  async function reopenLastClosed(): Promise<void> {
    let entry: { path: string; url?: string } | null = null;
    update((s) => {
      const result = popClosed(s);
      entry = result.entry;
      return result.state;
    });
    const popped = entry as { path: string; url?: string } | null;
    if (!popped) return;
    if (popped.url !== undefined) openLiveUrl(popped.url);
    else if (doc(popped.path)) activate(popped.path);
    else await open(popped.path);
  }

  // -------------------------------------------------------------------------
  // Changes on disk

  function markSelfSaved(path: string): void {
    selfSaved.set(path, now());
  }

  function pageHolder(page: string): string | null {
    for (const [entry, pages] of Object.entries(state.htmlPages)) if (page in pages) return entry;
    return null;
  }

  async function reload(path: string, opts: { force?: boolean } = {}): Promise<void> {
    const force = opts.force === true;
    const record = doc(path);
    const entry = record ? null : pageHolder(path);
    const known = state.fingerprints[path] ?? (entry ? state.htmlPages[entry]?.[path]?.fingerprint : undefined);
    const input = {
      path,
      force,
      now: now(),
      selfSavedAt: selfSaved.get(path),
      known,
      dirty: record ? dirty(record) : undefined,
    };
    let step = decideReload(input);
    if (step === 'check-fingerprint') {
      const current = await fileFingerprint(path);
      const latest = doc(path);
      step = decideReload({ ...input, current, dirty: latest ? dirty(latest) : undefined });
    }
    switch (step) {
      case 'apply':
        await applyReload(path);
        return;
      case 'conflict':
        update((s) => ({ ...s, conflict: { path } }));
        return;
      case 'page':
        if (entry) await reloadPage(entry, path);
        return;
      default:
        return;
    }
  }

  async function reloadPage(entry: string, page: string): Promise<void> {
    const buffer = state.htmlPages[entry]?.[page];
    if (!buffer) return;
    if (buffer.edited !== buffer.original) {
      update((s) => ({ ...s, conflict: { path: page, entry } }));
      return;
    }
    await rereadPage(entry, page, false);
  }

  async function rereadPage(entry: string, page: string, reportFailure: boolean): Promise<void> {
    try {
      const read = await readDocument(page);
      const buffer: HtmlPageBuffer = { original: read.content, edited: read.content, encoding: read.encoding, fingerprint: read.fingerprint };
      update((s) => bumpApply({ ...s, htmlPages: { ...s.htmlPages, [entry]: { ...s.htmlPages[entry], [page]: buffer } } }, entry));
    } catch (err) {
      if (reportFailure) setError(errorMessage(err));
    }
  }

  async function applyReload(path: string): Promise<void> {
    try {
      const record = await readDocument(path);
      update((s) => upsertDoc(s, { ...record, path }));
      edits.setEdit(path, undefined);
    } catch {
      notify(RELOAD_FAILED);
    }
  }

  function resolveConflict(choice: 'keep' | 'reload'): void {
    const conflict = state.conflict;
    update((s) => ({ ...s, conflict: null }));
    if (!conflict || choice === 'keep') return;
    if (conflict.entry !== undefined) void rereadPage(conflict.entry, conflict.path, true);
    else void applyReload(conflict.path);
  }

  // -------------------------------------------------------------------------
  // View state

  function persistViews(): void {
    viewTimer = null;
    for (const path of [...viewPending]) {
      viewPending.delete(path);
      if (!isLocalFile(path) || !doc(path)) continue;
      void saveViewState(path, state.views[path] ?? 'preview', state.viewMeta[path] ?? {}).catch(() => {});
    }
  }

  function onChangeView(view: ViewMode): void {
    const path = state.activePath;
    if (path === null) return;
    update((s) => setView(s, path, view));
    if (isLocalFile(path)) void saveViewState(path, view, state.viewMeta[path] ?? {}).catch(() => {});
  }

  /** Merges pane view state (scroll, PDF position) and persists it after changes pause. */
  function updateViewMeta(path: string, partial: ViewMeta): void {
    if (!doc(path)) return;
    update((s) => mergeViewMeta(s, path, partial));
    if (!isLocalFile(path)) return;
    viewPending.add(path);
    if (viewTimer !== null) clearTimeout(viewTimer);
    viewTimer = setTimeout(persistViews, VIEW_STATE_DELAY_MS);
  }

  // -------------------------------------------------------------------------
  // Pane registries and callbacks

  function registerSearchProvider(path: string, provider: SearchProvider | null): void {
    if (provider) searchProviders.set(path, provider);
    else searchProviders.delete(path);
    for (const listener of [...searchListeners]) listener();
  }

  function searchProviderFor(path: string | null): SearchProvider | null {
    return path === null ? null : (searchProviders.get(path) ?? null);
  }

  function subscribeSearch(listener: () => void): () => void {
    searchListeners.add(listener);
    return () => searchListeners.delete(listener);
  }

  function registerPrint(path: string, fn: PrintFunction | null): void {
    if (fn) printFunctions.set(path, fn);
    else printFunctions.delete(path);
  }

  function registerDocxMenu(path: string, api: DocxMenuApi | null): void {
    if (api) docxMenus.set(path, api);
    else docxMenus.delete(path);
  }

  /** Writes a Word document's bytes in place (a draft waits for Save As). */
  async function saveDocxBytes(path: string, bytes: Uint8Array): Promise<boolean> {
    if (!isLocalFile(path) || !doc(path)) return false;
    try {
      await writeDocumentBase64(path, bytes);
      markSelfSaved(path);
      const fingerprint = await fileFingerprint(path);
      update((s) => ({
        ...s,
        docxDirty: setFlag(s.docxDirty, path, false),
        fingerprints: fingerprint ? { ...s.fingerprints, [path]: fingerprint } : s.fingerprints,
      }));
      return true;
    } catch (err) {
      setError(errorMessage(err));
      return false;
    }
  }

  function registerSave(path: string, fn: SaveFunction | null): void {
    if (fn) saveFunctions.set(path, fn);
    else saveFunctions.delete(path);
  }

  function onTextChange(path: string, text: string): void {
    edits.writeEditsLive(path, text);
  }

  function markBinaryDirty(path: string, kind: 'docx' | 'image'): void {
    update((s) =>
      kind === 'docx' ? { ...s, docxDirty: setFlag(s.docxDirty, path, true) } : { ...s, imageDirty: setFlag(s.imageDirty, path, true) },
    );
  }

  function onImportGranted(entry: string, granted: string): void {
    update((s) => addMdxGrant(s, entry, granted));
  }

  // -------------------------------------------------------------------------
  // Pages of multi-page HTML documents

  const previewScroll = new Map<string, number>();

  function setPage(entry: string, page: string, buffer: HtmlPageBuffer): void {
    update((s) => ({ ...s, htmlPages: { ...s.htmlPages, [entry]: { ...s.htmlPages[entry], [page]: buffer } } }));
  }

  async function ensurePage(entry: string, page: string): Promise<void> {
    if (page === entry || state.htmlPages[entry]?.[page]) return;
    try {
      const read = await readDocument(page);
      if (!doc(entry) || state.htmlPages[entry]?.[page]) return;
      setPage(entry, page, { original: read.content, edited: read.content, encoding: read.encoding, fingerprint: read.fingerprint });
    } catch (err) {
      setError(errorMessage(err));
    }
  }

  function pageChange(entry: string, page: string, text: string): void {
    if (page === entry) {
      edits.writeEditsLive(entry, text);
      return;
    }
    const buffer = state.htmlPages[entry]?.[page];
    if (buffer) setPage(entry, page, { ...buffer, edited: text });
  }

  function setActivePage(entry: string, page: string): void {
    update((s) => (s.htmlActivePage[entry] === page ? s : { ...s, htmlActivePage: { ...s.htmlActivePage, [entry]: page } }));
  }

  function discardPage(entry: string, page: string): void {
    if (page === entry) edits.setEdit(entry, undefined);
    else {
      const buffer = state.htmlPages[entry]?.[page];
      if (buffer) setPage(entry, page, { ...buffer, edited: buffer.original });
    }
    update((s) => bumpApply(s, entry));
  }

  /** Writes one page of an HTML document in place; answers whether it was written. */
  async function savePage(entry: string, page: string, opts: { silent?: boolean } = {}): Promise<boolean> {
    if (page === entry) return (await onSave(entry, opts)) !== null;
    const buffer = state.htmlPages[entry]?.[page];
    if (!buffer) return false;
    try {
      const encoding = await writeDocument(page, buffer.edited, buffer.encoding);
      markSelfSaved(page);
      const fingerprint = (await fileFingerprint(page)) ?? buffer.fingerprint;
      const current = state.htmlPages[entry]?.[page];
      if (current) setPage(entry, page, { ...current, original: buffer.edited, encoding, fingerprint });
      if (!opts.silent) notify(`Saved ${baseName(page)}`);
      return true;
    } catch (err) {
      setError(errorMessage(err));
      return false;
    }
  }

  /** Entry first when its text is edited, then every edited page. */
  function dirtyPagePaths(entry: string): string[] {
    const record = doc(entry);
    const paths: string[] = [];
    const edit = edits.getEditSnapshot(entry);
    if (record && edit !== undefined && edit !== record.content) paths.push(entry);
    for (const [page, buffer] of Object.entries(state.htmlPages[entry] ?? {})) {
      if (page !== entry && buffer.edited !== buffer.original) paths.push(page);
    }
    return paths;
  }

  // -------------------------------------------------------------------------
  // Saving (text documents in place; the full save flow builds on this)

  /** Writes a text document in place; answers its path when saved, null otherwise. */
  async function onSave(path: string, opts: { silent?: boolean } = {}): Promise<string | null> {
    const record = doc(path);
    if (!record || !isTextEdited(record) || !isLocalFile(path)) return null;
    const text = edits.getEditSnapshot(path) ?? record.content;
    try {
      const encoding = await writeDocument(path, text, record.encoding);
      markSelfSaved(path);
      const fingerprint = await fileFingerprint(path);
      storageRemove(fileDraftKey(path));
      update((s) => {
        const current = findDoc(s, path);
        if (!current) return s;
        return upsertDoc(s, { ...current, content: text, encoding, ...(fingerprint ? { fingerprint } : {}) });
      });
      edits.setEdit(path, text);
      if (!opts.silent) notify(`Saved ${baseName(path)}`);
      return path;
    } catch (err) {
      setError(errorMessage(err));
      return null;
    }
  }

  async function answerClosePrompt(choice: 'save' | 'discard' | 'cancel'): Promise<void> {
    const path = state.closePrompt;
    update((s) => ({ ...s, closePrompt: null }));
    if (path === null || choice === 'cancel') return;
    if (choice === 'discard') {
      doClose(path);
      return;
    }
    const saved = await onSave(path);
    if (saved !== null) doClose(saved);
  }

  function openUrlDialog(open = true): void {
    update((s) => ({ ...s, urlDialogOpen: open }));
  }

  function dispose(): void {
    if (viewTimer !== null) clearTimeout(viewTimer);
    edits.dispose();
    listeners.clear();
  }

  return {
    edits,
    getState,
    subscribe,
    isDirty: dirty,
    titleFor: title,
    setError,
    open,
    openLiveUrl,
    openUserUrl,
    submitLocation,
    openRecent,
    onOpenDialog,
    openFromClipboard,
    openImageSibling,
    newDocument,
    duplicateAsDraft,
    activate,
    requestClose,
    doClose,
    closeAll,
    reopenLastClosed,
    markSelfSaved,
    reload,
    applyReload,
    resolveConflict,
    onChangeView,
    updateViewMeta,
    registerSearchProvider,
    searchProviderFor,
    subscribeSearch,
    registerSave,
    saveFunctionFor: (path: string) => saveFunctions.get(path) ?? null,
    registerPrint,
    printFunctionFor: (path: string) => printFunctions.get(path) ?? null,
    registerDocxMenu,
    docxMenuFor: (path: string) => docxMenus.get(path) ?? null,
    saveDocxBytes,
    onTextChange,
    markBinaryDirty,
    onImportGranted,
    onSave,
    answerClosePrompt,
    openUrlDialog,
    ensurePage,
    pageChange,
    setActivePage,
    discardPage,
    savePage,
    dirtyPagePaths,
    previewScrollOf: (entry: string) => previewScroll.get(entry) ?? 0,
    setPreviewScroll: (entry: string, y: number) => void previewScroll.set(entry, y),
    refreshRecent,
    togglePinned,
    dispose,
  };
}

/** Reads a slice of the workspace state; re-renders only when that slice changes. */
export function useWorkspaceState<T>(controller: WorkspaceController, select: (state: WorkspaceState) => T): T {
  return useSyncExternalStore(controller.subscribe, () => select(controller.getState()));
}
