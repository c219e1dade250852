// Shows each footnote and endnote mark in the editor with its number instead
// of the note's id (see marks.ts). The mark's text is only shown: what is
// written for it is the reference to the note, by id.
import type { Node } from 'prosemirror-model';
import type { EditorState, Transaction } from 'prosemirror-state';
import { markNumbers, type NoteKind } from './marks';

interface Mark {
  from: number;
  to: number;
  kind: NoteKind;
  node: Node;
}

function noteMarks(doc: Node): Mark[] {
  const marks: Mark[] = [];
  doc.descendants((node, pos) => {
    if (!node.isText) return true;
    const mark = node.marks.find((m) => m.type.name === 'footnoteRef');
    if (mark) marks.push({ from: pos, to: pos + node.nodeSize, kind: mark.attrs.noteType === 'endnote' ? 'endnote' : 'footnote', node });
    return false;
  });
  return marks;
}

/** `tr` (made on `state`) with every note mark showing its number; null when all already do. */
export function renumberMarks(state: EditorState, tr: Transaction): Transaction | null {
  const marks = noteMarks(state.doc);
  const numbers = markNumbers(marks.map((mark) => mark.kind));
  let changed = false;
  // Last to first, so that the earlier positions hold.
  for (let i = marks.length - 1; i >= 0; i -= 1) {
    const { from, to, node } = marks[i]!;
    if (node.text === numbers[i]) continue;
    tr.replaceWith(from, to, state.schema.text(numbers[i]!, node.marks));
    changed = true;
  }
  return changed ? tr : null;
}
