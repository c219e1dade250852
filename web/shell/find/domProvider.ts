// A search provider over the visible text of a rendered DOM subtree, for panes
// that show rendered content (previews, the safe HTML view).
import { findMatches, wrapIndex } from './matching';
import {
  clearHighlights,
  markActive,
  paintHighlights,
  scrollToCentre,
  supportsHighlights,
  unwrapMatches,
  wrapMatches,
} from './highlight';
import { collectTextNodes, matchRange, type TextIndex } from './textNodes';
import type { FindOptions, FindState, SearchProvider, TextMatch } from './types';

/** "highlight" paints named highlights, "wrap" wraps spans, "auto" prefers highlights when available. */
export type HighlightTechnique = 'auto' | 'highlight' | 'wrap';

export interface DomSearchOptions {
  kind: string;
  /** The subtree to search; read again on every search, so it may change. */
  getRoot: () => Element | null;
  technique?: HighlightTechnique;
}

export interface DomSearchProvider extends SearchProvider {
  find(query: string, options: FindOptions): FindState;
  next(): FindState;
  prev(): FindState;
  seek(index: number): FindState;
}

const NONE: FindState = { count: 0, activeIndex: -1 };

/** Builds a provider that finds, highlights and steps through matches in the DOM under `getRoot()`. */
export function createDomSearchProvider(options: DomSearchOptions): DomSearchProvider {
  const technique = options.technique ?? 'auto';
  let root: Element | null = null;
  let index: TextIndex | null = null;
  let matches: TextMatch[] = [];
  let ranges: Range[] = [];
  let groups: HTMLSpanElement[][] = [];
  let painted: 'highlight' | 'wrap' | null = null;
  let active = -1;

  const clear = (): void => {
    if (root) {
      if (painted === 'highlight') clearHighlights(root.ownerDocument);
      if (painted === 'wrap' || technique !== 'highlight') unwrapMatches(root);
    }
    index = null;
    matches = [];
    ranges = [];
    groups = [];
    painted = null;
    active = -1;
  };

  const state = (): FindState => (matches.length ? { count: matches.length, activeIndex: active } : NONE);

  const show = (): void => {
    if (painted === 'highlight') {
      paintHighlights(root!.ownerDocument, ranges, active);
      scrollToCentre(ranges[active]?.startContainer.parentElement);
    } else if (painted === 'wrap') {
      markActive(groups, active);
    }
  };

  const provider: DomSearchProvider = {
    kind: options.kind,
    canReplace: false,
    supportsMatchCase: true,
    supportsWholeWord: true,
    find(query: string, findOptions: FindOptions): FindState {
      clear();
      root = options.getRoot();
      if (!root || query === '') return NONE;
      const doc = root.ownerDocument;
      const useHighlights = technique === 'highlight' || (technique === 'auto' && supportsHighlights(doc));
      index = collectTextNodes(root);
      matches = findMatches(index.text, query, findOptions);
      if (matches.length === 0) return NONE;
      active = 0;
      if (useHighlights) {
        ranges = matches.map((match) => matchRange(index!, match));
        painted = paintHighlights(doc, ranges, active) ? 'highlight' : null;
        if (painted) scrollToCentre(ranges[active].startContainer.parentElement);
      } else {
        groups = wrapMatches(index, matches, active);
        painted = 'wrap';
      }
      return state();
    },
    next(): FindState {
      if (!matches.length) return NONE;
      active = wrapIndex(active + 1, matches.length);
      show();
      return state();
    },
    prev(): FindState {
      if (!matches.length) return NONE;
      active = wrapIndex(active - 1, matches.length);
      show();
      return state();
    },
    seek(target: number): FindState {
      if (!matches.length) return NONE;
      active = wrapIndex(target, matches.length);
      show();
      return state();
    },
    close(): void {
      clear();
    },
  };
  return provider;
}
