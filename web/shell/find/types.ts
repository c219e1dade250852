// The contract between the shell's find bar and every searchable pane.

/** Options the find bar passes with each search. */
export interface FindOptions {
  matchCase: boolean;
  wholeWord: boolean;
}

/** Number of matches and the 0-based index of the active one (-1 when there is none). */
export interface FindState {
  count: number;
  activeIndex: number;
}

/** Providers may answer at once (an editor) or later (a framed preview answering by message). */
export type FindResult = FindState | Promise<FindState>;

/** The provider family whose matches live in editable source text. */
export const SOURCE_KIND = 'source';

export interface SearchProvider {
  /** Provider family; "source" marks providers that search editable source text. */
  kind: string;
  /** Replace and replace-all are offered. */
  canReplace: boolean;
  /** The "Aa" option button is shown. */
  supportsMatchCase: boolean;
  /** The "W" option button is shown. */
  supportsWholeWord: boolean;
  /** Runs a search, highlights all matches, makes the first one active. */
  find(query: string, options: FindOptions): FindResult;
  /** Moves the active match forward, wrapping. */
  next(): FindResult;
  /** Moves the active match backward, wrapping. */
  prev(): FindResult;
  /** Replaces the active match. */
  replace?(text: string): FindResult;
  /** Replaces every match. */
  replaceAll?(text: string): FindResult;
  /** Makes match `index` active. */
  seek?(index: number): FindResult | void | Promise<void>;
  /** Removes all highlights. */
  close(): void;
}

/** One match of a search across all open documents. */
export interface CrossDocMatch {
  path: string;
  displayName: string;
  matchIndexWithinDoc: number;
  globalIndex: number;
}

/** A match in plain text: [start, end) in UTF-16 code units of the searched text. */
export interface TextMatch {
  start: number;
  end: number;
}

/** The state of a closed or empty search. */
export const EMPTY_FIND_STATE: FindState = Object.freeze({ count: 0, activeIndex: -1 });

/** How a pane hands its provider to the workspace (bound to its document). */
export type RegisterSearchProvider = (provider: SearchProvider | null) => void;
