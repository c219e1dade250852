// Stepping through the pictures of a folder: which sibling is next, and the
// horizontal wheel (a trackpad swipe) that pages once per swipe. Pure: the
// clock is passed in.

/** The sibling `direction` steps away (−1 back, +1 on), or null at either end: no wrapping around. */
export function siblingAt(siblings: readonly string[], index: number, direction: -1 | 1): string | null {
  if (index < 0) return null;
  return siblings[index + direction] ?? null;
}

export const PAGE_DISTANCE = 60;
export const PAGE_PAUSE_MS = 320;

export interface Pager {
  sum: number;
  /** Until when (clock time) further wheel paging is swallowed. */
  quietUntil: number;
}

export const IDLE_PAGER: Pager = Object.freeze({ sum: 0, quietUntil: -Infinity });

export interface PagingContext {
  pannable: boolean;
  viewTool: boolean;
  siblings: number;
}

export interface PageAnswer {
  pager: Pager;
  /** The wheel belongs to paging (it does not zoom). */
  taken: boolean;
  step: -1 | 0 | 1;
}

/**
 * Offers a horizontal wheel delta to paging. Not taken for a zero delta, a picture larger than the
 * frame, another tool than the view, or fewer than two siblings. Taken otherwise: deltas add up
 * until they reach 60 either way, then one step follows in that direction and paging rests for 320 ms.
 */
export function pageWheel(pager: Pager, delta: number, now: number, context: PagingContext): PageAnswer {
  if (delta === 0 || context.pannable || !context.viewTool || context.siblings < 2) return { pager, taken: false, step: 0 };
  if (now < pager.quietUntil) return { pager, taken: true, step: 0 };
  const sum = pager.sum + delta;
  if (Math.abs(sum) < PAGE_DISTANCE) return { pager: { ...pager, sum }, taken: true, step: 0 };
  return { pager: { sum: 0, quietUntil: now + PAGE_PAUSE_MS }, taken: true, step: sum > 0 ? 1 : -1 };
}

/** The horizontal part of a wheel event, or 0: sideways scrolling, or vertical scrolling with Shift held. */
export function horizontalDelta(event: { deltaX: number; deltaY: number; shiftKey: boolean }): number {
  if (event.deltaX !== 0 && Math.abs(event.deltaX) > Math.abs(event.deltaY)) return event.deltaX;
  if (event.shiftKey && event.deltaY !== 0) return event.deltaY;
  return 0;
}

/** The zoom factor of a vertical wheel delta. */
export function wheelZoomFactor(deltaY: number): number {
  return Math.exp(-deltaY * 0.0015);
}
