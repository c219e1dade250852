// Save, Save As and autosave of open documents, and the local drafts that
// follow every edit. One saver per workspace; it acts through the host.
import {
  baseName,
  detectFormat,
  errorMessage,
  fileFingerprint,
  isUntitled,
  readDocument,
  recordRecent,
  regrantSavedTarget,
  revokePath,
  saveFileDialog,
  writeDocument,
  writeDocumentBase64,
  type Fingerprint,
} from '../bridge';
import { logError, logEvent, logPerf } from '../diagnostics';
import type { TextForm } from '../textForm';
import type { PaneHooksContext } from '../workspace/descriptor';
import { paneFor } from '../workspace/registry';
import { isLocalFile } from '../workspace/rules';
import type { OpenDocument } from '../workspace/types';
import { AutosaveTimers } from './autosave';
import { DraftStore } from './drafts';
import type { SaveHost } from './host';
import { savedMessage, switchedToUtf8Message } from './messages';
import { proposedSaveAsName } from './naming';
import { createSingleFlight } from './singleFlight';

/** The line breaks and byte-order mark a record was read with. */
function textFormOf(doc: OpenDocument): TextForm {
  const form: TextForm = {};
  if (doc.lineEnding) form.lineEnding = doc.lineEnding;
  if (doc.mixedBreaks) form.mixedBreaks = doc.mixedBreaks;
  if (doc.bom) form.bom = true;
  return form;
}

export interface SaveOptions {
  silent?: boolean;
}

export interface SaverOptions {
  /** Whether autosave is on at the start; `setAutosave` follows the setting afterwards. */
  autoSave?: boolean;
  drafts?: DraftStore;
}

export type Saver = ReturnType<typeof createSaver>;

export type Bytes = Uint8Array | ArrayBuffer;

export function createSaver(host: SaveHost, options: SaverOptions = {}) {
  const drafts = options.drafts ?? new DraftStore();
  const flight = createSingleFlight();
  let autoSave = options.autoSave ?? false;
  const timers = new AutosaveTimers(
    () => autoSave,
    (path) => void runAutosave(path),
  );

  async function refreshFingerprint(path: string): Promise<Fingerprint | null> {
    const fingerprint = await fileFingerprint(path);
    if (fingerprint) host.setFingerprint(path, fingerprint);
    else logError('fingerprint:error', path);
    return fingerprint;
  }

  /** A document moved from one file to another: the old file's grant and traces go. */
  function releaseReplaced(oldPath: string, newPath: string): void {
    if (oldPath === newPath || !isLocalFile(oldPath)) return;
    host.setFingerprint(oldPath, null);
    drafts.forget(oldPath);
    void revokePath(oldPath);
  }

  async function addToLibrary(path: string): Promise<void> {
    try {
      await recordRecent(path);
    } catch {
      // The recent list is a convenience; the save itself succeeded.
    }
    await host.refreshRecent();
  }

  const liveText = (doc: OpenDocument): string => host.getEdit(doc.path) ?? doc.content;

  /**
   * Once `written` is on disk as `to` (saved from `from`): answers the text the editor holds now,
   * which keys typed during the write have taken past `written`. Its recovery copy stays, now
   * against the saved text; otherwise the copy goes.
   */
  function keepTyping(from: string, to: string, written: string): string {
    const typed = host.getEdit(from) ?? written;
    drafts.forget(from);
    if (typed !== written) drafts.record(to, written, typed);
    return typed;
  }

  // -------------------------------------------------------------------------
  // Save in place

  function onSave(doc: OpenDocument, opts: SaveOptions = {}): Promise<string | null> {
    return flight(`save:${doc.path}`, () => save(doc, opts));
  }

  async function save(doc: OpenDocument, opts: SaveOptions): Promise<string | null> {
    drafts.flush(doc.path);
    logEvent('save:start', `${doc.format}:${doc.displayName}`);
    const own = paneFor(doc.format).saving?.save;
    if (own) return own(doc, opts, context);
    return isUntitled(doc.path) ? onSaveAs(doc) : saveText(doc, opts);
  }

  async function saveText(doc: OpenDocument, opts: SaveOptions): Promise<string | null> {
    const started = performance.now();
    const path = doc.path;
    const text = liveText(doc);
    try {
      const encoding = await writing(path, () => writeDocument(path, text, doc.encoding, textFormOf(doc)));
      const fingerprint = await refreshFingerprint(path);
      const typed = keepTyping(path, path, text);
      const current = host.getDocument(path) ?? doc;
      host.replaceDocument(path, { ...current, content: text, encoding, ...(fingerprint ? { fingerprint } : {}) });
      host.setEdit(path, typed);
      logPerf('save:text', started, `${doc.format}:${doc.displayName}`);
      if (!opts.silent) host.toast(savedMessage(path), 'success');
      // Even an autosave says so: the file's bytes changed form, which other programs may notice.
      if (doc.encoding && encoding !== doc.encoding && encoding === 'UTF-8') host.toast(switchedToUtf8Message(path, doc.encoding), 'info');
      return path;
    } catch (err) {
      return failed(err, started);
    }
  }

  /** Writes bytes in place of a file the app itself chose, and keeps its new fingerprint. */
  async function writeBytes(path: string, bytes: Bytes): Promise<void> {
    await writing(path, () => writeDocumentBase64(path, bytes));
    await refreshFingerprint(path);
  }

  /** Runs a write of `path`; change events for the path meanwhile are its own. */
  async function writing<T>(path: string, write: () => Promise<T>): Promise<T> {
    const end = host.beginWrite(path);
    try {
      return await write();
    } finally {
      end();
    }
  }

  function failed(err: unknown, started: number): null {
    const message = errorMessage(err);
    host.showError(message);
    logPerf('save:error', started, message);
    return null;
  }

  // -------------------------------------------------------------------------
  // Save As

  function onSaveAs(doc: OpenDocument): Promise<string | null> {
    return flight(`save-as:${doc.path}`, () => saveAs(doc));
  }

  async function saveAs(doc: OpenDocument): Promise<string | null> {
    const own = paneFor(doc.format).saving?.saveAs;
    if (own) return own(doc, context);
    drafts.flush(doc.path);
    const text = liveText(doc);
    try {
      const chosen = await saveFileDialog(proposedSaveAsName(doc.path, text, doc.format), doc.format);
      if (chosen === null) return null;
      const encoding = await writing(chosen, () => writeDocument(chosen, text, doc.encoding, textFormOf(doc)));
      const fingerprint = await refreshFingerprint(chosen);
      releaseReplaced(doc.path, chosen);
      const typed = keepTyping(doc.path, chosen, text);
      host.replaceDocument(doc.path, {
        path: chosen,
        displayName: baseName(chosen),
        format: detectFormat(chosen),
        content: text,
        encoding,
        // The copy keeps the file's line breaks and byte-order mark.
        ...textFormOf(doc),
        ...(fingerprint ? { fingerprint } : {}),
      });
      if (chosen !== doc.path) host.setEdit(doc.path, undefined);
      host.setEdit(chosen, typed);
      host.activate(chosen);
      await addToLibrary(chosen);
      host.toast(savedMessage(chosen), 'success');
      return chosen;
    } catch (err) {
      host.showError(errorMessage(err));
      return null;
    }
  }

  // -------------------------------------------------------------------------
  // Copies written from a pane's own bytes

  /**
   * Takes a copy the app has just written at `chosen` into the tab of `doc`: the readable path,
   * its fingerprint, the record read back, activation and the library. Answers the readable path.
   */
  async function adoptCopy(doc: OpenDocument, chosen: string): Promise<string> {
    const readable = (await regrantSavedTarget(chosen)) ?? chosen;
    host.markSelfSaved(readable);
    const record = await readDocument(readable);
    host.setFingerprint(readable, record.fingerprint ?? null);
    releaseReplaced(doc.path, readable);
    host.replaceDocument(doc.path, record);
    host.setChanged(doc.path, false);
    host.setChanged(readable, false);
    host.activate(readable);
    await addToLibrary(readable);
    return readable;
  }

  // -------------------------------------------------------------------------
  // Edits, drafts and autosave

  /** The `onChange` of text panes: live edit, autosave, local draft. */
  function onTxtChange(path: string, base: string, text: string): void {
    host.writeEditsLive(path, text);
    timers.schedule(path);
    drafts.record(path, base, text);
  }

  function scheduleAutosave(path: string): void {
    timers.schedule(path);
  }

  /** A due autosave: only an open, edited document that is not a draft; its pane may write it its own way. */
  async function runAutosave(path: string): Promise<void> {
    const doc = host.getDocument(path);
    if (!doc || !host.isDirty(doc) || isUntitled(path)) return;
    const own = paneFor(doc.format).saving?.autosave;
    if (own) await own(doc, context);
    else await onSave(doc, { silent: true });
  }

  /** Follows the autosave setting: on schedules every edited document, off cancels every timer. */
  function setAutosave(on: boolean): void {
    if (on === autoSave) return;
    autoSave = on;
    if (!on) {
      timers.cancelAll();
      return;
    }
    for (const doc of host.openDocuments()) if (host.isDirty(doc)) timers.schedule(doc.path);
  }

  /** A document became active: with autosave on, its unsaved changes are scheduled. */
  function onActivated(path: string): void {
    const doc = host.getDocument(path);
    if (autoSave && doc && host.isDirty(doc)) timers.schedule(path);
  }

  /** A tab closed: nothing of it stays pending. */
  function onClosed(path: string): void {
    timers.cancel(path);
    drafts.forget(path);
  }

  function dispose(): void {
    timers.cancelAll();
    drafts.dispose();
  }

  const self = {
    drafts,
    onSave,
    onSaveAs,
    saveText,
    writeBytes,
    adoptCopy,
    refreshFingerprint,
    failed,
    onTxtChange,
    scheduleAutosave,
    runAutosave,
    setAutosave,
    onActivated,
    onClosed,
    isAutosaveScheduled: (path: string) => timers.isScheduled(path),
    dispose,
  };
  const context: PaneHooksContext = { host, saver: self };
  return self;
}
