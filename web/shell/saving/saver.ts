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
import { isLocalFile } from '../workspace/rules';
import type { OpenDocument } from '../workspace/types';
import { autosaveAction, AutosaveTimers } from './autosave';
import { DraftStore } from './drafts';
import type { SaveHost } from './host';
import { IMAGE_COPY_TYPES_ERROR, proposedImageCopyName, proposedSaveAsName, writableImageType, type ImageType } from './naming';
import { createSingleFlight } from './singleFlight';

export interface SaveOptions {
  silent?: boolean;
}

export interface SaverOptions {
  /** Whether autosave is on at the start; `setAutosave` follows the setting afterwards. */
  autoSave?: boolean;
  drafts?: DraftStore;
}

export type Saver = ReturnType<typeof createSaver>;

export const savedMessage = (path: string): string => `Saved ${baseName(path)}`;
/** Told when the backend had to write UTF-8 because the text no longer fits the file's encoding. */
export const switchedToUtf8Message = (path: string, from: string): string =>
  `${baseName(path)} now holds characters ${from} can’t represent, so it was saved as UTF-8.`;

type Bytes = Uint8Array | ArrayBuffer;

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
    switch (doc.format) {
      case 'web':
      case 'pdf':
        return null;
      case 'image':
        return writableImageType(doc.path) === null ? onImageSaveAs(doc) : saveImage(doc, opts);
      case 'docx': {
        if (isUntitled(doc.path)) return onDocxSaveAs(doc);
        let bytes: Uint8Array | null;
        try {
          bytes = await serialiseDocx(doc.path);
        } catch (err) {
          host.showError(errorMessage(err));
          return null;
        }
        if (!bytes) return null;
        return (await onDocxSave(doc.path, bytes)) ? doc.path : null;
      }
      default:
        return isUntitled(doc.path) ? onSaveAs(doc) : saveText(doc, opts);
    }
  }

  async function saveText(doc: OpenDocument, opts: SaveOptions): Promise<string | null> {
    const started = performance.now();
    const path = doc.path;
    const text = liveText(doc);
    try {
      const encoding = await writeDocument(path, text, doc.encoding);
      host.markSelfSaved(path);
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

  async function serialiseImage(path: string, type: ImageType): Promise<Bytes | null> {
    const fn = host.imageSaveFunction(path);
    if (!fn) return null;
    const out = await fn(type);
    return out ? out.buffer : null;
  }

  async function serialiseDocx(path: string): Promise<Uint8Array | null> {
    const fn = host.docxSaveFunction(path);
    return fn ? await fn() : null;
  }

  async function saveImage(doc: OpenDocument, opts: SaveOptions): Promise<string | null> {
    const started = performance.now();
    try {
      const bytes = await serialiseImage(doc.path, writableImageType(doc.path)!);
      if (!bytes) return null;
      await writeImage(doc.path, bytes);
      host.setBinaryDirty(doc.path, 'image', false);
      logPerf('save:image', started, `${doc.format}:${doc.displayName}`);
      if (!opts.silent) host.toast(savedMessage(doc.path), 'success');
      return doc.path;
    } catch (err) {
      return failed(err, started);
    }
  }

  async function writeImage(path: string, bytes: Bytes): Promise<void> {
    await writeDocumentBase64(path, bytes);
    host.markSelfSaved(path);
    await refreshFingerprint(path);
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
    switch (doc.format) {
      case 'web':
      case 'pdf':
        return null;
      case 'docx':
        return onDocxSaveAs(doc);
      case 'image':
        return onImageSaveAs(doc);
    }
    drafts.flush(doc.path);
    const text = liveText(doc);
    try {
      const chosen = await saveFileDialog(proposedSaveAsName(doc.path, text, doc.format), doc.format);
      if (chosen === null) return null;
      const encoding = await writeDocument(chosen, text, doc.encoding);
      host.markSelfSaved(chosen);
      const fingerprint = await refreshFingerprint(chosen);
      releaseReplaced(doc.path, chosen);
      const typed = keepTyping(doc.path, chosen, text);
      host.replaceDocument(doc.path, {
        path: chosen,
        displayName: baseName(chosen),
        format: detectFormat(chosen),
        content: text,
        encoding,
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
  // Word documents and images

  /** Writes a Word document in place; a draft goes to Save As. Answers whether it was written. */
  async function onDocxSave(path: string, bytes: Uint8Array): Promise<boolean> {
    if (isUntitled(path)) {
      const doc = host.getDocument(path);
      return doc ? (await onDocxSaveAs(doc, bytes)) !== null : false;
    }
    try {
      await writeDocumentBase64(path, bytes);
      host.markSelfSaved(path);
      await refreshFingerprint(path);
      host.setBinaryDirty(path, 'docx', false);
      return true;
    } catch (err) {
      host.showError(errorMessage(err));
      return false;
    }
  }

  /** Takes a written copy into the tab of `doc`: readable path, fingerprint, record, activation, library. */
  async function adoptCopy(doc: OpenDocument, chosen: string, kind: 'docx' | 'image'): Promise<string> {
    const readable = (await regrantSavedTarget(chosen)) ?? chosen;
    host.markSelfSaved(readable);
    const record = await readDocument(readable);
    host.setFingerprint(readable, record.fingerprint ?? null);
    releaseReplaced(doc.path, readable);
    host.replaceDocument(doc.path, record);
    host.setBinaryDirty(doc.path, kind, false);
    host.setBinaryDirty(readable, kind, false);
    host.activate(readable);
    await addToLibrary(readable);
    return readable;
  }

  async function onDocxSaveAs(doc: OpenDocument, given?: Uint8Array): Promise<string | null> {
    try {
      const bytes = given ?? (await serialiseDocx(doc.path));
      if (!bytes) return null;
      const name = isUntitled(doc.path) ? 'untitled.docx' : baseName(doc.path);
      const chosen = await saveFileDialog(name, 'docx');
      if (chosen === null) return null;
      await writeDocumentBase64(chosen, bytes);
      return await adoptCopy(doc, chosen, 'docx');
    } catch (err) {
      host.showError(errorMessage(err));
      return null;
    }
  }

  async function onImageSaveAs(doc: OpenDocument): Promise<string | null> {
    const started = performance.now();
    try {
      const chosen = await saveFileDialog(proposedImageCopyName(doc.path), 'image');
      if (chosen === null) return null;
      const type = writableImageType(chosen);
      if (type === null) {
        host.showError(IMAGE_COPY_TYPES_ERROR);
        return null;
      }
      const bytes = await serialiseImage(doc.path, type);
      if (!bytes) return null;
      await writeImage(chosen, bytes);
      logPerf('save:image', started, `${doc.format}:${doc.displayName}`);
      return await adoptCopy(doc, chosen, 'image');
    } catch (err) {
      host.showError(errorMessage(err));
      return null;
    }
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

  async function runAutosave(path: string): Promise<void> {
    const doc = host.getDocument(path);
    const action = autosaveAction({
      path,
      format: doc?.format ?? 'unknown',
      open: doc !== undefined,
      dirty: doc !== undefined && host.isDirty(doc),
      active: host.activePath() === path,
    });
    if (!doc || action === null) return;
    switch (action) {
      case 'docx': {
        const bytes = await serialiseDocx(path).catch(() => null);
        if (bytes) await onDocxSave(path, bytes);
        return;
      }
      case 'html':
        if (host.saveAllHtmlPages) await host.saveAllHtmlPages(path, { silent: true });
        else await onSave(doc, { silent: true });
        return;
      default:
        await onSave(doc, { silent: true });
    }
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

  return {
    drafts,
    onSave,
    onSaveAs,
    onDocxSave,
    onDocxSaveAs,
    onImageSaveAs,
    onTxtChange,
    scheduleAutosave,
    runAutosave,
    setAutosave,
    onActivated,
    onClosed,
    serialiseDocx,
    isAutosaveScheduled: (path: string) => timers.isScheduled(path),
    dispose,
  };
}
