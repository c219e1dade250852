// Shows spaces as "·" and tabs as "→", for the visible part of the document only.
import { RangeSetBuilder } from '@codemirror/state';
import { Decoration, ViewPlugin, type DecorationSet, type EditorView, type ViewUpdate } from '@codemirror/view';

// Neighbouring marks that compare equal are drawn as one element, which would
// show one symbol for a whole run; alternating an attribute keeps them apart.
const marks = {
  ' ': [0, 1].map((n) => Decoration.mark({ class: 'cm-tl-invisibleChar', attributes: { 'data-tl-ch': '·', 'data-tl-n': String(n) } })),
  '\t': [0, 1].map((n) => Decoration.mark({ class: 'cm-tl-invisibleChar', attributes: { 'data-tl-ch': '→', 'data-tl-n': String(n) } })),
};

function build(view: EditorView): DecorationSet {
  const builder = new RangeSetBuilder<Decoration>();
  for (const { from, to } of view.visibleRanges) {
    const text = view.state.sliceDoc(from, to);
    for (let i = 0; i < text.length; i += 1) {
      const char = text[i];
      if (char === ' ' || char === '\t') builder.add(from + i, from + i + 1, marks[char][i & 1]);
    }
  }
  return builder.finish();
}

export const invisibleChars = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet;
    constructor(view: EditorView) {
      this.decorations = build(view);
    }
    update(update: ViewUpdate) {
      if (update.docChanged || update.viewportChanged) this.decorations = build(update.view);
    }
  },
  { decorations: (plugin) => plugin.decorations },
);
