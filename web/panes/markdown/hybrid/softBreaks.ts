// Line breaks inside a paragraph's source (soft breaks) read as spaces, as a rendered document
// shows them, while the text keeps them: each is wrapped in a span whose white space collapses.
import type { Node as PMNode } from 'prosemirror-model';
import { Plugin, type Transaction } from 'prosemirror-state';
import { Decoration, DecorationSet } from 'prosemirror-view';

const SOFT_BREAK = { class: 'tl-md-soft-break' };

/** The decorations of the line breaks in the text between `from` and `to`. */
function breaksBetween(doc: PMNode, from: number, to: number): Decoration[] {
  const found: Decoration[] = [];
  doc.nodesBetween(from, to, (node, pos) => {
    if (!node.isText) return true;
    const text = node.text!;
    for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) found.push(Decoration.inline(pos + at, pos + at + 1, SOFT_BREAK));
    return false;
  });
  return found;
}

/** The top-level blocks a transaction changed, as ranges of the new document. */
function changedBlocks(tr: Transaction): [number, number][] {
  const ranges: [number, number][] = [];
  const doc = tr.doc;
  tr.mapping.maps.forEach((map, index) => {
    const rest = tr.mapping.slice(index + 1);
    map.forEach((_oldFrom, _oldTo, from, to) => {
      const start = doc.resolve(Math.min(rest.map(from, -1), doc.content.size));
      const end = doc.resolve(Math.min(rest.map(to, 1), doc.content.size));
      ranges.push([start.depth > 0 ? start.before(1) : start.pos, end.depth > 0 ? end.after(1) : end.pos]);
    });
  });
  return ranges;
}

export const softBreaks: Plugin<DecorationSet> = new Plugin<DecorationSet>({
  state: {
    init: (_config, state) => DecorationSet.create(state.doc, breaksBetween(state.doc, 0, state.doc.content.size)),
    apply(tr, set) {
      if (!tr.docChanged) return set;
      let next = set.map(tr.mapping, tr.doc);
      for (const [from, to] of changedBlocks(tr)) {
        // The decorations inside the blocks only: those of the blocks beside end before them.
        next = next.remove(next.find(from + 1, Math.max(from + 1, to - 1))).add(tr.doc, breaksBetween(tr.doc, from, to));
      }
      return next;
    },
  },
  props: {
    decorations(state): DecorationSet | undefined {
      return softBreaks.getState(state);
    },
  },
});
