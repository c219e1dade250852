// New untitled drafts, drafts made from existing text, and copying a
// document's text to the clipboard.
import { writeClipboardText } from '../clipboard';
import { traitsOf } from '../formats';
import { paneFor } from '../workspace/registry';
import type { ToastKind } from './host';

export type DraftFormat = 'txt' | 'md' | 'docx';

export const DUPLICATED_AS_DRAFT = 'Duplicated as a draft';
export const CONTENTS_COPIED = 'Document contents copied';
export const COPY_FAILED = "Couldn't copy to clipboard";

/** The menu entries that create drafts, in the plus menu's order. */
export const NEW_DRAFT_ITEMS: readonly { label: string; format: DraftFormat }[] = [
  { label: 'New text', format: 'txt' },
  { label: 'New Markdown', format: 'md' },
  { label: 'New DOCX', format: 'docx' },
];

export interface DraftHost {
  /**
   * Appends a record under the next `untitled:<n>` ("Untitled <n>", the given
   * format and content, view `preview`), activates it and answers its path.
   */
  addDraft(format: DraftFormat, content: string): string;
  setEdit(path: string, text: string | undefined): void;
  toast(text: string, kind?: ToastKind): void;
}

/** What a new draft of `format` starts as: empty, or what its pane makes (a blank Word document). */
export function draftContent(format: DraftFormat, now: Date = new Date()): string {
  return paneFor(format).newDraftContent?.(now) ?? '';
}

/** The record fields of draft number `n`. */
export function draftRecord(n: number, format: DraftFormat, now: Date = new Date()) {
  return { path: `untitled:${n}`, displayName: `Untitled ${n}`, format, content: draftContent(format, now) };
}

export function newDocument(host: DraftHost, format: DraftFormat = 'txt', now: Date = new Date()): string {
  const path = host.addDraft(format, draftContent(format, now));
  // A text draft is edited from the start, so it is saved even while empty.
  if (traitsOf(format).textEdited) host.setEdit(path, '');
  return path;
}

/** A text draft holding `text`, for "Duplicate as draft" and pasted text. */
export function duplicateAsDraft(host: DraftHost, text: string, toast: string = DUPLICATED_AS_DRAFT): string {
  const path = host.addDraft('txt', '');
  host.setEdit(path, text);
  host.toast(toast, 'success');
  return path;
}

/** Copies the live text; the toast says whether it worked. */
export async function copyContents(text: string, toast: (text: string, kind?: ToastKind) => void): Promise<boolean> {
  try {
    await writeClipboardText(text);
    toast(CONTENTS_COPIED, 'success');
    return true;
  } catch {
    toast(COPY_FAILED, 'error');
    return false;
  }
}
