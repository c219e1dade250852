// How wide the row of laid-out pages must be. The library sizes it for the
// pages at 100 %, so a page zoomed past the pane's width would spill off its
// left edge where no scrolling reaches; it leaves room for its comment column
// even where the pane has none; and it keeps a gutter as wide as the outline
// panel on both sides of the pages. The pane sizes the row itself: the zoomed
// pages, the comment column when it is shown, the outline panel's room on the
// left only, and a little margin when there is room.
import type { Document } from '@eigenpal/docx-editor-core/types/document';

/** A Letter page, where the document names no size (pixels at 96 per inch). */
export const DEFAULT_PAGE_PX = 816;
/** The room the comment column takes beside the pages: the library shifts them left by half of it. */
export const COMMENTS_PX = 352;
/** The room the outline panel takes left of the pages while it is open. */
export const OUTLINE_PX = 268;
/** Margin on each side of the pages when the pane is wide enough. */
export const MARGIN_PX = 24;

/** The widest page of the document, in pixels at 100 %: sizes are kept in twips (1/1440 in). */
export function pageWidthPx(doc: Document | null): number {
  const body = doc?.package.document;
  const widths = [body?.finalSectionProperties?.pageWidth, ...(body?.sections ?? []).map((section) => section.properties?.pageWidth)].filter(
    (width): width is number => typeof width === 'number' && width > 0,
  );
  return widths.length > 0 ? Math.round(Math.max(...widths) / 15) : DEFAULT_PAGE_PX;
}

export interface RowLayout {
  page: number;
  zoom: number;
  comments: boolean;
}

/** The least width of the pages (and the comment column), in pixels, without the margins. */
export function rowWidth({ page, zoom, comments }: RowLayout): number {
  return Math.ceil(page * zoom + (comments ? COMMENTS_PX : 0));
}

/** How far the row of pages starts from the left: clear of the outline panel while it is open. */
export const rowInset = (outline: boolean) => (outline ? OUTLINE_PX : 0);

/** Whether the comment column fits beside the pages in `available` pixels, margins and the outline panel included. */
export function roomForComments(available: number, { outline, ...layout }: Omit<RowLayout, 'comments'> & { outline: boolean }): boolean {
  return available >= rowInset(outline) + rowWidth({ ...layout, comments: true }) + 2 * MARGIN_PX;
}
