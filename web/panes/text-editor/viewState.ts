// Where the editor was left, kept in the document's view metadata: restored
// when its tab opens again (after closing and reopening it, or a restart).
import { useMemo } from 'react';
import type { SourceViewState, ViewMeta } from '../../shell/services';

/** The view metadata key the editor's state is kept under. */
export const EDITOR_VIEW_KEY = 'editor';

const isCount = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value) && value >= 0;

/** The editor state stored in view metadata, or null when there is none or it is damaged. */
export function storedViewState(meta: ViewMeta | undefined): SourceViewState | null {
  const value = meta?.[EDITOR_VIEW_KEY];
  if (typeof value !== 'object' || value === null) return null;
  const { anchor, head, scrollTop, scrollLeft } = value as Record<string, unknown>;
  if (!isCount(anchor) || !isCount(head)) return null;
  return {
    anchor: Math.trunc(anchor),
    head: Math.trunc(head),
    scrollTop: isCount(scrollTop) ? scrollTop : 0,
    scrollLeft: isCount(scrollLeft) ? scrollLeft : 0,
  };
}

/** `initialViewState` from the document's view metadata, and `onViewStateChange` into it. */
export function useViewStateProps(meta: ViewMeta | undefined, onViewState: (partial: ViewMeta) => void) {
  // Read once: later reports come from the editor itself, which must not be reset by them.
  const initialViewState = useMemo(() => storedViewState(meta), []); // eslint-disable-line react-hooks/exhaustive-deps
  const onViewStateChange = useMemo(() => (state: SourceViewState) => onViewState({ [EDITOR_VIEW_KEY]: state }), [onViewState]);
  return { initialViewState, onViewStateChange };
}
