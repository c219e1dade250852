// The questions asked before a tab closes or the window quits with unsaved
// work, and what each answer does.
import { baseName, isUntitled } from '../bridge';
import { traitsOf } from '../formats';
import { paneFor } from '../workspace/registry';
import type { OpenDocument } from '../workspace/types';
import type { Saver } from './saver';

export const SAVE_CHANGES_TITLE = 'Save changes?';
export const saveChangesMessage = (title: string): string => `“${title}” has unsaved changes. Save before closing?`;

export const QUIT_TITLE = 'Unsaved changes';
export const QUIT_MESSAGE =
  'You have file-backed or Word documents with unsaved changes that will be lost if you quit. (Untitled text drafts are kept and restored automatically.) Quit anyway?';

export type CloseChoice = 'save' | 'discard' | 'cancel';

/** What asking to close a tab leads to. */
export interface ClosePlan {
  /** Close at once (the document is clean). */
  close: boolean;
  /** A pane that serialises the document itself needs it in front before the question. */
  activateFirst: boolean;
}

export function closePlan(doc: OpenDocument, dirty: boolean, activePath: string | null): ClosePlan {
  if (!dirty) return { close: true, activateFirst: false };
  return { close: false, activateFirst: paneFor(doc.format).close?.activateFirst === true && activePath !== doc.path };
}

/** Close all: clean tabs close at once; the first edited one is asked about, the others stay. */
export function closeAllPlan(docs: readonly OpenDocument[], isDirty: (doc: OpenDocument) => boolean): { closeNow: string[]; ask: string | null } {
  const closeNow = docs.filter((doc) => !isDirty(doc)).map((doc) => doc.path);
  const ask = docs.find((doc) => isDirty(doc))?.path ?? null;
  return { closeNow, ask };
}

export interface CloseAnswerHost {
  getDocument(path: string): OpenDocument | undefined;
  close(path: string): void;
}

/**
 * Carries out the answer to "Save changes?". Answers the path that was closed,
 * or null when the tab stays (cancelled, or the save did not happen).
 */
export async function answerSaveChanges(
  path: string,
  choice: CloseChoice,
  host: CloseAnswerHost,
  saver: Pick<Saver, 'onSave'>,
): Promise<string | null> {
  const doc = host.getDocument(path);
  if (!doc || choice === 'cancel') return null;
  if (choice === 'discard') {
    host.close(path);
    return path;
  }
  // A draft goes through Save As and comes back under its new path.
  const saved = await saver.onSave(doc);
  if (saved !== null) host.close(saved);
  return saved;
}

/** The name the quit dialog lists: the tab title for a draft, the base name for a file. */
export function quitListName(doc: OpenDocument, titleFor: (doc: OpenDocument) => string): string {
  return isUntitled(doc.path) || doc.web ? titleFor(doc) : baseName(doc.path);
}

/**
 * Whether the window may close: documents whose local drafts come back never
 * hold it; any other edited document does, and the dialog then lists
 * every edited document.
 */
export function quitCheck(
  docs: readonly OpenDocument[],
  isDirty: (doc: OpenDocument) => boolean,
  titleFor: (doc: OpenDocument) => string,
): { block: boolean; names: string[] } {
  const dirty = docs.filter((doc) => isDirty(doc));
  const block = dirty.some((doc) => !traitsOf(doc.format).draftOutlivesQuit);
  return { block, names: block ? dirty.map((doc) => quitListName(doc, titleFor)) : [] };
}
