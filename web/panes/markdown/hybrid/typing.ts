// Typing in the hybrid editor without the webview's own editing: a key that types a character,
// and Backspace or Delete beside the caret, become editor transactions directly. The webview's
// editing of a long document in place costs a layout of all of it per key; the transaction costs
// the changed paragraph only.
import type { Command } from 'prosemirror-state';
import { TextSelection } from 'prosemirror-state';
import type { EditorView } from 'prosemirror-view';

/** The length of the character (grapheme) before or after `offset` in `text`. */
export function graphemeLength(text: string, offset: number, forward: boolean): number {
  const Segmenter = (Intl as unknown as { Segmenter?: new (locale?: string, options?: { granularity: string }) => { segment(text: string): Iterable<{ index: number; segment: string }> } }).Segmenter;
  if (Segmenter) {
    let length = 0;
    for (const { index, segment } of new Segmenter(undefined, { granularity: 'grapheme' }).segment(text)) {
      if (forward && index === offset) return segment.length;
      if (!forward && index + segment.length === offset) length = segment.length;
      if (index >= offset) break;
    }
    if (length > 0) return length;
  }
  // Without segmentation: a surrogate pair counts as one.
  const code = forward ? text.charCodeAt(offset) : text.charCodeAt(offset - 1);
  const pair = forward ? code >= 0xd800 && code <= 0xdbff : code >= 0xdc00 && code <= 0xdfff;
  return pair ? 2 : 1;
}

/** A key that types a printable character: inserted by a transaction. */
export function typeKey(view: EditorView, event: KeyboardEvent): boolean {
  if (!event.charCode || event.ctrlKey || event.metaKey || view.composing) return false;
  // Alt with a key is a shortcut; AltGr types a character.
  if (event.altKey && !event.getModifierState?.('AltGraph')) return false;
  const text = String.fromCharCode(event.charCode);
  if (text === '\r' || text === '\n') return false;
  const { selection } = view.state;
  if (!(selection instanceof TextSelection) || !selection.$from.parent.inlineContent) return false;
  view.dispatch(view.state.tr.insertText(text, selection.from, selection.to).scrollIntoView());
  return true;
}

/** Deletes the character beside an empty selection inside a text block (Backspace: before, Delete: after). */
function deleteChar(forward: boolean): Command {
  return (state, dispatch) => {
    const { selection } = state;
    if (!(selection instanceof TextSelection) || !selection.empty) return false;
    const $pos = selection.$head;
    const parent = $pos.parent;
    if (!parent.inlineContent) return false;
    const offset = $pos.parentOffset;
    if (forward ? offset >= parent.content.size : offset === 0) return false;
    const text = parent.textBetween(0, parent.content.size, undefined, '\ufffc');
    const length = graphemeLength(text, offset, forward);
    const from = forward ? $pos.pos : $pos.pos - length;
    const to = forward ? $pos.pos + length : $pos.pos;
    if (dispatch) dispatch(state.tr.delete(from, to).scrollIntoView());
    return true;
  };
}

export const deleteBackward = deleteChar(false);
export const deleteForward = deleteChar(true);
