// The virtual window of the thumbnail list: which rows exist in the page for a
// scroll position, and the spacers that stand for the others.

export const THUMB_WIDTH = 130;
export const THUMB_ROW_HEIGHT = 199;
export const THUMB_OVERSCAN = 2;
/** How near the list's view a thumbnail must come before it renders. */
export const THUMB_RENDER_MARGIN = 200;

export interface ThumbWindow {
  first: number;
  last: number;
  /** Heights of the spacers before the first and after the last row. */
  before: number;
  after: number;
}

export function thumbWindow(pages: number, scrollTop: number, viewportHeight: number): ThumbWindow {
  if (pages <= 0) return { first: 1, last: 0, before: 0, after: 0 };
  const total = pages * THUMB_ROW_HEIGHT;
  const s = Math.min(Math.max(0, scrollTop), Math.max(0, total - viewportHeight));
  const top = Math.floor(s / THUMB_ROW_HEIGHT) + 1;
  const rows = Math.max(1, Math.ceil(viewportHeight / THUMB_ROW_HEIGHT));
  const first = Math.max(1, top - THUMB_OVERSCAN);
  const last = Math.min(pages, top + rows - 1 + THUMB_OVERSCAN);
  return { first, last, before: (first - 1) * THUMB_ROW_HEIGHT, after: (pages - last) * THUMB_ROW_HEIGHT };
}

/** The list's scroll position that just shows `page`'s row, or null when it is shown already. */
export function scrollToShow(page: number, scrollTop: number, viewportHeight: number): number | null {
  const top = (page - 1) * THUMB_ROW_HEIGHT;
  const bottom = top + THUMB_ROW_HEIGHT;
  if (top < scrollTop) return top;
  if (bottom > scrollTop + viewportHeight) return Math.max(0, bottom - viewportHeight);
  return null;
}
