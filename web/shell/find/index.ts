// Find and search: the provider contract, the shared matching and highlighting
// helpers for panes, the find bar and the workspace's controller.
export type {
  CrossDocMatch,
  FindOptions,
  FindResult,
  FindState,
  RegisterSearchProvider,
  SearchProvider,
  TextMatch,
} from './types';
export { EMPTY_FIND_STATE, SOURCE_KIND } from './types';

export {
  FIND_DEBOUNCE_MS,
  FIND_HISTORY_LIMIT,
  FRAME_FIND_TIMEOUT_MS,
  counterText,
  findMatches,
  isWordChar,
  pushHistory,
  stepState,
  wrapIndex,
} from './matching';
export { collectTextNodes, mapOffset, matchRange, type TextIndex, type TextPoint, type TextSpan } from './textNodes';
export {
  ACTIVE_HIGHLIGHT,
  FIND_SPAN_ACTIVE_CLASS,
  FIND_SPAN_CLASS,
  HIGHLIGHT_STYLE_ID,
  MATCH_HIGHLIGHT,
  clearHighlights,
  markActive,
  paintHighlights,
  scrollToCentre,
  supportsHighlights,
  unwrapMatches,
  wrapMatches,
} from './highlight';
export {
  createDomSearchProvider,
  type DomSearchOptions,
  type DomSearchProvider,
  type HighlightTechnique,
} from './domProvider';
export {
  createFramedSearchProvider,
  useFramedSearchProvider,
  type FramedFindRequest,
  type FramedSearchHookOptions,
  type FramedSearchOptions,
  type FramedSearchProvider,
} from './framed';
export { createCrossDocProvider, type CrossDocOptions, type CrossDocProvider, type FindDocument } from './crossDoc';
export { findHistory } from './history';
export {
  FindSession,
  createFindSession,
  registeredCount,
  type CurrentProviderInput,
  type FindScope,
  type FindSnapshot,
  type OpenRequest,
} from './session';
export { FIND_HISTORY_LIST_ID, FIND_STEP_EVENT, FindBar, OPEN_FIND_EVENT, type FindBarProps } from './FindBar';
export {
  FindBarFloat,
  canOpenFind,
  findBarPlacement,
  findKeyAction,
  useFindController,
  type FindBarPlacement,
  type FindController,
  type FindControllerOptions,
  type FindKeyAction,
  type SearchRegistry,
} from './controller';
