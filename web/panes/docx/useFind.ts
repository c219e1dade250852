// The pane's search provider: matches over the editor's text blocks, marked
// through the find plugin, the active one scrolled into view with the
// library; replace keeps the formatting where the match starts.
import { useEffect, useMemo, useRef } from 'react';
import type { EditorView } from 'prosemirror-view';
import { findMatches, type FindOptions, type FindState, type RegisterSearchProvider, type SearchProvider } from '../../shell/services';
import { findRanges, keptIndex, replaceEvery, replaceOne, type Range } from './find';
import { setMarks } from './findPlugin';

interface Search {
  query: string;
  options: FindOptions;
  ranges: Range[];
  active: number;
}

const EMPTY: Search = { query: '', options: { matchCase: false, wholeWord: false }, ranges: [], active: -1 };

export function useFind(view: EditorView | null, register: RegisterSearchProvider, scrollTo: (pos: number) => void): void {
  const current = useRef<Search>(EMPTY);
  const viewRef = useRef(view);
  viewRef.current = view;
  const scrollRef = useRef(scrollTo);
  scrollRef.current = scrollTo;

  const provider = useMemo<SearchProvider>(() => {
    const state = (): FindState => ({ count: current.current.ranges.length, activeIndex: current.current.active });

    /** Shows the current search on the editor, and brings its active match into view. */
    const show = () => {
      const editor = viewRef.current;
      if (!editor) return;
      const { ranges, active } = current.current;
      editor.dispatch(setMarks(editor.state.tr, { ranges, active }));
      const range = ranges[active];
      if (range) scrollRef.current(range.from);
    };

    const search = (query: string, options: FindOptions, active: (count: number) => number) => {
      const editor = viewRef.current;
      const ranges = editor && query !== '' ? findRanges(editor.state.doc, query, options, findMatches) : [];
      current.current = { query, options, ranges, active: active(ranges.length) };
      show();
      return state();
    };

    const move = (index: number) => {
      const count = current.current.ranges.length;
      if (count === 0) return state();
      current.current = { ...current.current, active: ((index % count) + count) % count };
      show();
      return state();
    };

    return {
      kind: 'docx',
      canReplace: true,
      supportsMatchCase: true,
      supportsWholeWord: true,
      find: (query, options) => search(query, options, (count) => (count > 0 ? 0 : -1)),
      next: () => move(current.current.active + 1),
      prev: () => move(current.current.active - 1),
      seek: (index) => move(index),
      replace(text) {
        const editor = viewRef.current;
        const { query, options, ranges, active } = current.current;
        const range = ranges[active];
        if (!editor || !range) return state();
        editor.dispatch(replaceOne(editor.state, range, text));
        return search(query, options, (count) => keptIndex(active, count));
      },
      replaceAll(text) {
        const editor = viewRef.current;
        const { query, options, ranges } = current.current;
        if (!editor || ranges.length === 0) return state();
        editor.dispatch(replaceEvery(editor.state, ranges, text));
        return search(query, options, (count) => (count > 0 ? 0 : -1));
      },
      close() {
        current.current = EMPTY;
        const editor = viewRef.current;
        if (editor && !editor.isDestroyed) editor.dispatch(setMarks(editor.state.tr, { ranges: [], active: -1 }));
      },
    };
  }, []);

  useEffect(() => {
    if (!view) return;
    register(provider);
    return () => {
      register(null);
      provider.close();
    };
  }, [view, provider, register]);
}
