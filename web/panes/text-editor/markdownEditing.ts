// The Markdown source tools applied to an editor: a transformation of the whole text and its
// selection becomes one change of the part that differs, the table formatter keeps the caret,
// and a line can be brought to the middle of the view.
import { EditorSelection } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';
import type { TextEdit } from './builders';
import { formatMarkdownTables } from './markdownTools';

/** The one change that turns `before` into `after`: what lies between their common start and end. */
export function changeBetween(before: string, after: string): { from: number; to: number; insert: string } {
  const shortest = Math.min(before.length, after.length);
  let start = 0;
  while (start < shortest && before.charCodeAt(start) === after.charCodeAt(start)) start += 1;
  let end = 0;
  while (end < shortest - start && before.charCodeAt(before.length - 1 - end) === after.charCodeAt(after.length - 1 - end)) end += 1;
  return { from: start, to: before.length - end, insert: after.slice(start, after.length - end) };
}

/** Applies `transform` to the editor's text and main selection; nothing happens in a read-only editor. */
export function applyTextEdit(view: EditorView, transform: (text: string, from: number, to: number) => TextEdit, userEvent = 'input'): boolean {
  if (view.state.readOnly) return true;
  const text = view.state.doc.toString();
  const { from, to } = view.state.selection.main;
  const edit = transform(text, from, to);
  view.focus();
  view.dispatch({
    changes: edit.text === text ? [] : changeBetween(text, edit.text),
    selection: EditorSelection.single(edit.from, edit.to),
    userEvent,
    scrollIntoView: true,
  });
  return true;
}

/** Lines up every table of the text; the caret stays where it was, as far as the new text allows. */
export function formatTablesIn(view: EditorView): boolean {
  if (view.state.readOnly) return true;
  const text = view.state.doc.toString();
  const next = formatMarkdownTables(text);
  if (next === text) return true;
  const head = Math.min(view.state.selection.main.head, next.length);
  view.dispatch({ changes: changeBetween(text, next), selection: EditorSelection.cursor(head), userEvent: 'input.format' });
  return true;
}

/** Scrolls so that the line at `position` stands in the middle of the view, checking again as the layout settles (at most 5 corrections). */
export function centreLine(view: EditorView, position: number): void {
  const at = Math.max(0, Math.min(position, view.state.doc.length));
  let corrections = 0;
  const measure = () =>
    view.requestMeasure({
      read: () => {
        const block = view.lineBlockAt(at);
        const scroller = view.scrollDOM;
        const target = block.top - Math.max(0, (scroller.clientHeight - block.height) / 2);
        return Math.max(0, Math.min(target, scroller.scrollHeight - scroller.clientHeight));
      },
      write: (target) => {
        if (Math.abs(view.scrollDOM.scrollTop - target) <= 2 || corrections >= 5) return;
        corrections += 1;
        view.scrollDOM.scrollTop = target;
        measure();
      },
    });
  measure();
}
