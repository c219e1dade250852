// The pane's own history of the site's pages: which page shows, the pages
// before and after it, the scroll offset each was left at, the element to show
// after the next build, and the prompt about a link that led nowhere.

export interface HistoryEntry {
  page: string;
  scrollY: number;
}

export interface BlockedLink {
  href: string;
  reason: string;
}

export interface SiteNavigation {
  entries: readonly HistoryEntry[];
  index: number;
  /** The offset the page is put back at when it is built. */
  restoreY: number;
  /** An element id to show after the next build. */
  fragment: string | null;
  prompt: BlockedLink | null;
  /** Counts the moves through the history: a fragment is shown once per move. */
  serial: number;
}

export type NavigationAction =
  // Each move away from a page tells where the page was left.
  | { type: 'navigate'; page: string; fragment?: string | null; scrollY: number }
  | { type: 'back'; scrollY: number }
  | { type: 'forward'; scrollY: number }
  | { type: 'block'; prompt: BlockedLink }
  | { type: 'dismiss' };

export function startNavigation(entry: string, scrollY = 0): SiteNavigation {
  return { entries: [{ page: entry, scrollY }], index: 0, restoreY: scrollY, fragment: null, prompt: null, serial: 0 };
}

export const activePage = (state: SiteNavigation): string => state.entries[state.index]!.page;
export const canGoBack = (state: SiteNavigation): boolean => state.index > 0;
export const canGoForward = (state: SiteNavigation): boolean => state.index < state.entries.length - 1;

function keepScroll(state: SiteNavigation, scrollY: number): HistoryEntry[] {
  return state.entries.map((entry, i) => (i === state.index ? { ...entry, scrollY } : entry));
}

function move(state: SiteNavigation, index: number, scrollY: number): SiteNavigation {
  if (index < 0 || index >= state.entries.length || index === state.index) return state;
  const entries = keepScroll(state, scrollY);
  return { entries, index, restoreY: entries[index]!.scrollY, fragment: null, prompt: null, serial: state.serial + 1 };
}

export function navigationReducer(state: SiteNavigation, action: NavigationAction): SiteNavigation {
  switch (action.type) {
    case 'navigate': {
      const entries = [...keepScroll(state, action.scrollY).slice(0, state.index + 1), { page: action.page, scrollY: 0 }];
      return { entries, index: entries.length - 1, restoreY: 0, fragment: action.fragment || null, prompt: null, serial: state.serial + 1 };
    }
    case 'back':
      return move(state, state.index - 1, action.scrollY);
    case 'forward':
      return move(state, state.index + 1, action.scrollY);
    case 'block':
      return { ...state, prompt: action.prompt };
    case 'dismiss':
      return state.prompt === null ? state : { ...state, prompt: null };
  }
}
