// The find matches as inline decorations in the editor, which the library
// paints over its laid-out pages: every match, and the active one apart.
import { Plugin, PluginKey, type EditorState, type Transaction } from 'prosemirror-state';
import { Decoration, DecorationSet } from 'prosemirror-view';
import type { Range } from './find';

export const MATCH_CLASS = 'tl-docx-search-match';
export const ACTIVE_CLASS = 'tl-docx-search-active';

export interface FindMarks {
  ranges: readonly Range[];
  active: number;
}

interface FindPluginState {
  marks: FindMarks;
  decorations: DecorationSet;
}

export const findKey = new PluginKey<FindPluginState>('tlDocxFind');

const NONE: FindPluginState = { marks: { ranges: [], active: -1 }, decorations: DecorationSet.empty };

function decorate(state: EditorState, marks: FindMarks): DecorationSet {
  if (marks.ranges.length === 0) return DecorationSet.empty;
  const size = state.doc.content.size;
  return DecorationSet.create(
    state.doc,
    marks.ranges
      .filter((range) => range.from < range.to && range.to <= size)
      .map((range, index) => Decoration.inline(range.from, range.to, { class: index === marks.active ? `${MATCH_CLASS} ${ACTIVE_CLASS}` : MATCH_CLASS })),
  );
}

export function createFindPlugin(): Plugin<FindPluginState> {
  return new Plugin<FindPluginState>({
    key: findKey,
    state: {
      init: () => NONE,
      apply(tr, value, _old, state) {
        const marks = tr.getMeta(findKey) as FindMarks | undefined;
        if (marks) return { marks, decorations: decorate(state, marks) };
        // Edits move the marks with the text until the next search.
        return tr.docChanged ? { ...value, decorations: value.decorations.map(tr.mapping, tr.doc) } : value;
      },
    },
    props: {
      decorations: (state) => findKey.getState(state)?.decorations,
    },
  });
}

/** Puts `marks` on the editor in `tr`. */
export function setMarks(tr: Transaction, marks: FindMarks): Transaction {
  return tr.setMeta(findKey, marks).setMeta('addToHistory', false);
}
