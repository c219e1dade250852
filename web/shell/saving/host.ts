// What the saving logic, and the panes' own saving and document hooks, need
// from the workspace that owns the documents.
import type { ToastKind } from '../toasts';
import type { DocxMenuApi } from '../workspace/paneProps';
import type { Conflict, DocumentInput, Fingerprint, OpenDocument } from '../workspace/types';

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
   * view metadata, pane state, place in the activation order) moves to the new one.
   */
  replaceDocument(oldPath: string, record: DocumentInput): void;
  /** Stores a path's fingerprint; null forgets it. */
  setFingerprint(path: string, fingerprint: Fingerprint | null): void;
  /** Sets or clears the mark that the pane changed the content itself. */
  setChanged(path: string, changed: boolean): void;
  /** The document's slice of pane state. */
  slice(path: string): unknown;
  /** Replaces the document's slice of pane state (undefined removes it). */
  setSlice(path: string, change: (slice: unknown) => unknown): void;
  /** Remembers a path the app itself just wrote, so its change event is ignored. */
  markSelfSaved(path: string): void;
  /**
   * Notes that the app starts writing a path, and answers the function that notes the end (and
   * remembers the path as just written). Change events for the path in between are the write's own:
   * a slow write can be noticed on disk before it answers.
   */
  beginWrite(path: string): () => void;
  /** Shows the conflict dialog for a file that changed on disk under unsaved edits. */
  setConflict(conflict: Conflict): void;
  activate(path: string): void;
  /** Reloads the recent list. */
  refreshRecent(): Promise<void>;
  /** Closes a tab without asking. */
  close(path: string): void;

  /** The serialiser the document's pane registered (a Word document's bytes, an image's encoding). */
  saveFunction(path: string): ((...args: never[]) => unknown) | null;
  /** The print function the document's pane registered. */
  printFunction(path: string): (() => boolean | Promise<boolean>) | null;
  /** The menu operations a Word document's pane registered. */
  menu(path: string): DocxMenuApi | null;

  /** Shows the workspace's error dialog. */
  showError(text: string): void;
  toast(text: string, kind?: ToastKind): void;
}
