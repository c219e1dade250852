// The gutters: a narrow line picker for plain text, line numbers and folding for source.
import { EditorSelection, type Extension } from '@codemirror/state';
import { foldGutter } from '@codemirror/language';
import { EditorView, gutter, highlightActiveLineGutter, lineNumbers, type BlockInfo } from '@codemirror/view';

/** Selects the visual line at the pointer's height (a wrapped line counts per row). */
export function selectVisualLine(view: EditorView, clientY: number, fallback: number): void {
  const rect = view.contentDOM.getBoundingClientRect();
  const at = view.posAtCoords({ x: rect.left + 1, y: clientY }, false) ?? fallback;
  const cursor = EditorSelection.cursor(at);
  const from = view.moveToLineBoundary(cursor, false, true).head;
  const to = view.moveToLineBoundary(cursor, true, true).head;
  view.dispatch({ selection: EditorSelection.single(from, to), scrollIntoView: true, userEvent: 'select.pointer' });
  view.focus();
}

function pickLine(view: EditorView, line: BlockInfo, event: Event): boolean {
  const pointer = event as MouseEvent;
  if (pointer.button !== 0) return false;
  pointer.preventDefault();
  selectVisualLine(view, pointer.clientY, line.from);
  return true;
}

const pickHandlers = { mousedown: pickLine };

export function plainGutters(): Extension {
  return gutter({ class: 'cm-tl-lineSelect', domEventHandlers: pickHandlers });
}

export function sourceGutters(folding: boolean): Extension {
  return [
    lineNumbers({ domEventHandlers: pickHandlers }),
    folding ? foldGutter({ openText: '▾', closedText: '▸' }) : [],
    highlightActiveLineGutter(),
  ];
}
