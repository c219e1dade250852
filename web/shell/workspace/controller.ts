// The workspace's operations: opening documents by every route, activation,
// closing and reopening, changes on disk, view state and the registries panes
// hand their callbacks to. It is also the host the saving logic (saves,
// drafts, autosave, the close and quit questions) and the session logic
// (start-up restore, the stored session, setup recovery) act through. One
// controller per window; React reads its state through `useWorkspaceState`.
import { useSyncExternalStore } from 'react';
import {
  baseName,
  closeAnswered,
  destroyWindow,
  errorMessage,
  fileFingerprint,
  grantKnownFileToken,
  isPinnedPath,
  isUnsupportedExtension,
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
  type Fingerprint,
  type ReadDocument,
  type RecentFile,
} from '../bridge';
import { logEvent, logPerf } from '../diagnostics';
import type { SearchProvider } from '../find';
import {
  answerSaveChanges,
  closeAllPlan,
  closePlan,
  copyContents as copyText,
  createSaver,
  duplicateAsDraft as duplicateDraft,
  DUPLICATED_AS_DRAFT,
  htmlSaveShortcutPlan,
  newDocument as newDraft,
  onPrint,
  quitCheck,
  readFileDraft,
  saveAllPages,
  type CloseChoice,
  type DraftFormat,
  type DraftHost,
  type PagesChoice,
  type SaveHost,
  type ToastKind,
} from '../saving';
import { fileDraftKey, storageRemove } from '../settings/storage';
import { createLifecycle, type WorkspaceSettings } from './lifecycle';
import { EditStore } from './edits';
import type { DocxMenuApi, DocxSerialise, ImageSerialise } from './paneProps';
import { rememberUrl } from './recentUrls';
import {
  CLIPBOARD_EMPTY,
  decideReload,
  isAppOrigin,
  isDirty,
  isLocalFile,
  isLocalPathForm,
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
  replaceDoc,
  setFlag,
  setView,
  upsertDoc,
} from './state';
import type { DocumentFormat, HtmlPageBuffer, OpenDocument, ViewMeta, ViewMode, WorkspaceState } from './types';

export const VIEW_STATE_DELAY_MS = 400;

export interface OpenOptions {
  background?: boolean;
  deferLibraryRefresh?: boolean;
  /** The tab is added only once this has settled: reads run side by side, tabs keep their order. */
  after?: Promise<unknown>;
}

export interface ControllerOptions {
  /** Shows a short toast (info unless said otherwise). */
  notify?: (text: string, kind?: ToastKind) => void;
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
export type { WorkspaceSettings };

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
    const previous = state;
    const next = change(state);
    if (next === state) return;
    state = next;
    syncWatch();
    if (next.activePath !== previous.activePath && next.activePath !== null) saver.onActivated(next.activePath);
    if (next.openDocs !== previous.openDocs || next.activePath !== previous.activePath) lifecycle.writeSession();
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
  const toast = (text: string, kind?: ToastKind) => notify(text, kind);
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
      await opts.after?.catch(() => {});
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

  const draftHost: DraftHost = {
    addDraft(format, content) {
      let path = '';
      update((s) => {
        const result = addDraft(s, format, content);
        path = result.path;
        return result.state;
      });
      return path;
    },
    setEdit: (path, text) => edits.setEdit(path, text),
    toast,
  };

  /** A new untitled draft (Ctrl+N, the plus menu, the empty state), active at once. */
  function newDocument(format: DraftFormat = 'txt'): string {
    return newDraft(draftHost, format);
  }

  function duplicateAsDraft(text: string, message = DUPLICATED_AS_DRAFT): string {
    return duplicateDraft(draftHost, text, message);
  }

  /** The live text of a document: its edit, else its clean content. */
  function liveText(path: string): string | null {
    const record = doc(path);
    return record ? (edits.getEditSnapshot(path) ?? record.content) : null;
  }

  /** "Copy document contents". */
  async function copyContents(path: string): Promise<boolean> {
    const text = liveText(path);
    return text === null ? false : copyText(text, toast);
  }

  /** "Duplicate as draft" of an open document's live text. */
  function duplicateDocument(path: string): string | null {
    const text = liveText(path);
    return text === null ? null : duplicateAsDraft(text);
  }

  // -------------------------------------------------------------------------
  // Activation and closing

  function activate(path: string): void {
    update((s) => activateIn(s, path));
  }

  function requestClose(path: string): void {
    const record = doc(path);
    if (!record) return;
    const plan = closePlan(record, dirty(record), state.activePath);
    if (plan.close) {
      doClose(path);
      return;
    }
    if (plan.activateFirst) activate(path);
    if (plan.ask === 'html-pages') update((s) => ({ ...s, pagesPrompt: { entry: path, mode: 'close' } }));
    else update((s) => ({ ...s, closePrompt: path }));
  }

  function doClose(path: string): void {
    if (!doc(path)) return;
    saver.onClosed(path);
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
    const plan = closeAllPlan(state.openDocs, dirty);
    for (const path of plan.closeNow) doClose(path);
    if (plan.ask === null) return;
    activate(plan.ask);
    requestClose(plan.ask);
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
        await applyReload(path, { unlessEdited: true });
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

  /** Reads the file again in place of the open document; `unlessEdited` makes typing during the read a conflict. */
  async function applyReload(path: string, opts: { unlessEdited?: boolean } = {}): Promise<void> {
    try {
      const record = await readDocument(path);
      const latest = doc(path);
      if (opts.unlessEdited && latest && dirty(latest)) {
        update((s) => ({ ...s, conflict: { path } }));
        return;
      }
      update((s) => upsertDoc(s, { ...record, path }));
      edits.setEdit(path, undefined);
      saver.drafts.forget(path);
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

  /** The DOCX pane's own save: writes the bytes in place; a draft goes through Save As. */
  function saveDocxBytes(path: string, bytes: Uint8Array): Promise<boolean> {
    if (!doc(path)) return Promise.resolve(false);
    return saver.onDocxSave(path, bytes);
  }

  function registerSave(path: string, fn: SaveFunction | null): void {
    if (fn) saveFunctions.set(path, fn);
    else saveFunctions.delete(path);
  }

  /** The `onChange` of text panes: the live edit, autosave and the local draft. */
  function onTextChange(path: string, text: string): void {
    saver.onTxtChange(path, doc(path)?.content ?? '', text);
  }

  function setBinaryDirty(path: string, kind: 'docx' | 'image', on: boolean): void {
    update((s) =>
      kind === 'docx' ? { ...s, docxDirty: setFlag(s.docxDirty, path, on) } : { ...s, imageDirty: setFlag(s.imageDirty, path, on) },
    );
  }

  function markBinaryDirty(path: string, kind: 'docx' | 'image'): void {
    setBinaryDirty(path, kind, true);
    saver.scheduleAutosave(path);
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
      onTextChange(entry, text);
      return;
    }
    const buffer = state.htmlPages[entry]?.[page];
    if (buffer) setPage(entry, page, { ...buffer, edited: text });
    saver.scheduleAutosave(entry);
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

  const sameFingerprint = (a: Fingerprint, b: Fingerprint) => a.mtimeMs === b.mtimeMs && a.size === b.size;

  /**
   * Writes one page of an HTML document in place; answers whether it was
   * written. A page whose file changed on disk since it was read is not
   * overwritten: the conflict dialog asks about it instead.
   */
  async function savePage(entry: string, page: string, opts: { silent?: boolean } = {}): Promise<boolean> {
    if (page === entry) {
      const saved = (await onSave(entry, opts)) !== null;
      update((s) => bumpApply(s, entry));
      return saved;
    }
    const buffer = state.htmlPages[entry]?.[page];
    if (!buffer) return false;
    if (buffer.edited === buffer.original) return true;
    try {
      const onDisk = await fileFingerprint(page);
      if (buffer.fingerprint && onDisk && !sameFingerprint(buffer.fingerprint, onDisk)) {
        update((s) => ({ ...s, conflict: { path: page, entry } }));
        return false;
      }
      const encoding = await writeDocument(page, buffer.edited, buffer.encoding);
      markSelfSaved(page);
      const fingerprint = (await fileFingerprint(page)) ?? buffer.fingerprint;
      const current = state.htmlPages[entry]?.[page];
      if (current) {
        setPage(entry, page, { ...current, original: buffer.edited, encoding, ...(fingerprint ? { fingerprint } : {}) });
        update((s) => bumpApply(s, entry));
      }
      if (!opts.silent) toast(`Saved ${baseName(page)}`, 'success');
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
  // Saving

  const saveHost: SaveHost = {
    getDocument: (path) => doc(path),
    openDocuments: () => state.openDocs,
    activePath: () => state.activePath,
    isDirty: dirty,
    titleFor: title,
    getEdit: edits.getEditSnapshot,
    setEdit: (path, text) => edits.setEdit(path, text),
    writeEditsLive: edits.writeEditsLive,
    replaceDocument: (oldPath, record) => {
      update((s) => replaceDoc(s, oldPath, record));
      if (record.path !== oldPath) forgetRegistrations(oldPath);
    },
    setFingerprint: (path, fingerprint) =>
      update((s) => {
        if (fingerprint) return { ...s, fingerprints: { ...s.fingerprints, [path]: fingerprint } };
        if (!(path in s.fingerprints)) return s;
        const fingerprints = { ...s.fingerprints };
        delete fingerprints[path];
        return { ...s, fingerprints };
      }),
    setBinaryDirty,
    markSelfSaved,
    activate,
    refreshRecent,
    close: doClose,
    docxSaveFunction: (path) => (saveFunctions.get(path) as DocxSerialise | undefined) ?? null,
    imageSaveFunction: (path) => (saveFunctions.get(path) as ImageSerialise | undefined) ?? null,
    saveAllHtmlPages: (entry, opts) => saveAllPages(dirtyPagePaths(entry), (page) => savePage(entry, page, opts)),
    showError: (text) => setError(text),
    toast,
  };
  const saver = createSaver(saveHost);

  /** A tab moved to another path: the panes register again under the new one. */
  function forgetRegistrations(path: string): void {
    searchProviders.delete(path);
    saveFunctions.delete(path);
    printFunctions.delete(path);
    docxMenus.delete(path);
  }

  /** Saves a document where it is (a draft goes to Save As); answers the saved path or null. */
  function onSave(path: string, opts: { silent?: boolean } = {}): Promise<string | null> {
    const record = doc(path);
    return record ? saver.onSave(record, opts) : Promise.resolve(null);
  }

  function onSaveAs(path: string): Promise<string | null> {
    const record = doc(path);
    return record ? saver.onSaveAs(record) : Promise.resolve(null);
  }

  /** The save command of the UI (Ctrl+S, the panes' own save): HTML documents save their pages. */
  async function saveCommand(path: string): Promise<void> {
    const record = doc(path);
    if (!record) return;
    if (record.format === 'html') await onHtmlSaveShortcut(path);
    else await saver.onSave(record);
  }

  /** Ctrl+S on an HTML document: nothing unsaved, the one unsaved page, or the pages dialog. */
  async function onHtmlSaveShortcut(entry: string): Promise<void> {
    const plan = htmlSaveShortcutPlan(dirtyPagePaths(entry));
    if (plan === null) return;
    if ('save' in plan) await savePage(entry, plan.save);
    else update((s) => ({ ...s, pagesPrompt: { entry, mode: 'save' } }));
  }

  async function answerClosePrompt(choice: CloseChoice): Promise<void> {
    const path = state.closePrompt;
    update((s) => ({ ...s, closePrompt: null }));
    if (path === null) return;
    await answerSaveChanges(path, choice, { getDocument: (p) => doc(p), close: doClose }, saver);
  }

  /** Carries out the answer of the HTML pages dialog. */
  async function answerPagesPrompt(choice: PagesChoice): Promise<void> {
    const prompt = state.pagesPrompt;
    update((s) => ({ ...s, pagesPrompt: null }));
    if (prompt === null || choice === 'cancel') return;
    const { entry, mode } = prompt;
    let done = false;
    switch (choice) {
      case 'save-current':
        done = await savePage(entry, state.htmlActivePage[entry] ?? entry);
        break;
      case 'save-all':
        done = await saveAllPages(dirtyPagePaths(entry), (page) => savePage(entry, page));
        break;
      case 'discard-all':
        edits.setEdit(entry, undefined);
        saver.drafts.forget(entry);
        update((s) => {
          const buffers = s.htmlPages[entry];
          if (!buffers) return bumpApply(s, entry);
          const reset = Object.fromEntries(Object.entries(buffers).map(([page, buffer]) => [page, { ...buffer, edited: buffer.original }]));
          return bumpApply({ ...s, htmlPages: { ...s.htmlPages, [entry]: reset } }, entry);
        });
        done = true;
        break;
    }
    if (done && mode === 'close') doClose(entry);
  }

  /** The print command (Ctrl+P). */
  function print(path: string): Promise<void> {
    const record = doc(path);
    if (!record) return Promise.resolve();
    return onPrint(record, {
      pdfPrint: (p) => printFunctions.get(p) ?? null,
      docxMenu: (p) => docxMenus.get(p) ?? null,
      toast,
    });
  }

  // -------------------------------------------------------------------------
  // Quitting

  /**
   * The window was asked to close. Text documents never hold it (their local
   * drafts survive); any other unsaved document brings up the quit dialog.
   */
  function onCloseRequested(): void {
    void closeAnswered();
    const check = quitCheck(state.openDocs, dirty, title);
    if (!check.block) {
      quitNow();
      return;
    }
    update((s) => ({ ...s, quitPrompt: check.names }));
  }

  function answerQuit(quit: boolean): void {
    update((s) => (s.quitPrompt === null ? s : { ...s, quitPrompt: null }));
    if (quit) quitNow();
  }

  function quitNow(): void {
    saver.drafts.flushAll();
    void destroyWindow();
  }

  // -------------------------------------------------------------------------
  // Settings, the session and setup recovery

  const lifecycle = createLifecycle({
    getState,
    update,
    edits,
    saver,
    docxSaveFunction: saveHost.docxSaveFunction,
    imageSaveFunction: saveHost.imageSaveFunction,
    open: (path, opts) => open(path, opts),
    activate,
    isDirty: dirty,
    showError: (text) => setError(text),
    toast,
    preload: options.preload,
  });
  const { setSettings, startup, prepareSetup, onRestoreSetup } = lifecycle;

  function openUrlDialog(open = true): void {
    update((s) => ({ ...s, urlDialogOpen: open }));
  }

  function dispose(): void {
    if (viewTimer !== null) clearTimeout(viewTimer);
    saver.dispose();
    edits.dispose();
    lifecycle.dispose();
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
    onSaveAs,
    saveCommand,
    onHtmlSaveShortcut,
    answerClosePrompt,
    answerPagesPrompt,
    print,
    copyContents,
    duplicateDocument,
    liveText,
    onCloseRequested,
    answerQuit,
    setSettings,
    startup,
    prepareSetup,
    onRestoreSetup,
    saver,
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
