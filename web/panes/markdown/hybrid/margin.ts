// A click in the margin left of a block selects the line of the block beside the pointer, as a
// click left of a line does in a word processor.
import { NodeSelection, TextSelection } from 'prosemirror-state';
import type { EditorView } from 'prosemirror-view';
import { INTERACTIVE } from './protectedView';

const BLOCKS = '.tl-pm-protected-block, p, h1, h2, h3, h4, h5, h6, blockquote, li, pre';

/** The block beside the pointer: the nearest one around the target, else the first whose height spans the pointer. */
function blockAt(view: EditorView, target: Element, y: number): Element | null {
  const around = target.closest(BLOCKS);
  if (around && view.dom.contains(around)) return around;
  for (const block of view.dom.querySelectorAll(BLOCKS)) {
    const rect = block.getBoundingClientRect();
    if (y >= rect.top && y <= rect.bottom) return block;
  }
  return null;
}

function selectWhole(view: EditorView, block: Element): boolean {
  try {
    if (block.classList.contains('tl-pm-protected-block')) {
      const pos = view.posAtDOM(block, 0) - 1;
      const node = view.state.doc.nodeAt(pos);
      if (node?.type.name !== 'raw_block') return false;
      view.dispatch(view.state.tr.setSelection(NodeSelection.create(view.state.doc, pos)));
      return true;
    }
    const from = view.posAtDOM(block, 0);
    const to = view.posAtDOM(block, block.childNodes.length);
    view.dispatch(view.state.tr.setSelection(TextSelection.create(view.state.doc, from, to)));
    return true;
  } catch {
    return false;
  }
}

/**
 * Applies the margin rule to a mouse-down; `surface` is the area whose left edge bounds the
 * margin. Answers whether it selected something.
 */
export function marginSelect(view: EditorView, event: MouseEvent, surface: Element): boolean {
  if (event.button !== 0 || event.ctrlKey || event.metaKey || event.altKey || event.shiftKey) return false;
  const target = event.target instanceof Element ? event.target : null;
  if (!target || target.closest(INTERACTIVE)) return false;
  const block = blockAt(view, target, event.clientY);
  if (!block) return false;
  const rect = block.getBoundingClientRect();
  if (!(event.clientX < rect.left && event.clientX >= surface.getBoundingClientRect().left)) return false;
  const top = Math.min(rect.bottom - 1, Math.max(rect.top + 1, event.clientY));
  const from = view.posAtCoords({ left: rect.left + 1, top });
  const to = view.posAtCoords({ left: rect.right - 1, top });
  let done = false;
  if (from && to && !block.classList.contains('tl-pm-protected-block')) {
    try {
      view.dispatch(view.state.tr.setSelection(TextSelection.create(view.state.doc, Math.min(from.pos, to.pos), Math.max(from.pos, to.pos))));
      done = true;
    } catch {
      done = false;
    }
  }
  if (!done) done = selectWhole(view, block);
  if (done) {
    event.preventDefault();
    view.focus();
  }
  return done;
}
