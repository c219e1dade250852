// New untitled drafts, drafts made from a document's text, and copying a
// document's text.
import {
  copyContents as copyText,
  duplicateAsDraft as duplicateDraft,
  DUPLICATED_AS_DRAFT,
  newDocument as newDraft,
  type DraftFormat,
  type DraftHost,
} from '../saving';
import type { Core } from './core';
import { addDraft } from './state';

export function createDrafts(core: Core) {
  const { update, edits, doc } = core;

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
    toast: core.toast,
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
    return text === null ? false : copyText(text, core.toast);
  }

  /** "Duplicate as draft" of an open document's live text. */
  function duplicateDocument(path: string): string | null {
    const text = liveText(path);
    return text === null ? null : duplicateAsDraft(text);
  }

  return { newDocument, duplicateAsDraft, liveText, copyContents, duplicateDocument };
}
