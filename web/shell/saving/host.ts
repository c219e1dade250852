// What the saving logic needs from the workspace that owns the documents.
import type { ToastKind } from '../toasts';
import type { DocxSerialise, ImageSerialise } from '../workspace/paneProps';
import type { DocumentInput, Fingerprint, OpenDocument } from '../workspace/types';

export type { ToastKind };

export interface SaveHost {
  /** The open record of a path. */
  getDocument(path: string): OpenDocument | undefined;
  /** Every open record, in tab order. */
  openDocuments(): readonly OpenDocument[];
  activePath(): string | null;
  /** The workspace's dirty rule. */
  isDirty(doc: OpenDocument): boolean;
  /** The tab title. */
  titleFor(doc: OpenDocument): string;

  /** The live edited text; undefined when the document shows its `content`. */
  getEdit(path: string): string | undefined;
  /** Sets the edit at once (undefined drops it). */
  setEdit(path: string, text: string | undefined): void;
  /** Stores a typed edit; subscribers hear of it once typing pauses. */
  writeEditsLive(path: string, text: string): void;

  /**
   * Puts `record` in the tab of `oldPath`, keeping its tab key. When the path
   * changes, what the workspace keeps under the old path for the tab (view,
   * view metadata, place in the activation order) moves to the new one.
   */
  replaceDocument(oldPath: string, record: DocumentInput): void;
  /** Stores a path's fingerprint; null forgets it. */
  setFingerprint(path: string, fingerprint: Fingerprint | null): void;
  /** Sets or clears the DOCX or image dirty flag. */
  setBinaryDirty(path: string, kind: 'docx' | 'image', dirty: boolean): void;
  /** Remembers a path the app itself just wrote, so its change event is ignored. */
  markSelfSaved(path: string): void;
  activate(path: string): void;
  /** Reloads the recent list. */
  refreshRecent(): Promise<void>;
  /** Closes a tab without asking. */
  close(path: string): void;

  /** The serialiser the DOCX pane registered for a path. */
  docxSaveFunction(path: string): DocxSerialise | null;
  /** The serialiser the image pane registered for a path. */
  imageSaveFunction(path: string): ImageSerialise | null;
  /** Saves every dirty page of an HTML entry; answers whether all were written. */
  saveAllHtmlPages?(entry: string, options: { silent?: boolean }): Promise<boolean>;

  /** Shows the workspace's error dialog. */
  showError(text: string): void;
  toast(text: string, kind?: ToastKind): void;
}
