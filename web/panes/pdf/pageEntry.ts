// The page field and the current page: which typed values go to a page, and
// which page of the view is the current one.

/** How long a rejected page number shakes the field and shows the danger border. */
export const SHAKE_MS = 360;

/**
 * The page the page field's text goes to, or null when the field must shake: a finite number
 * from 1 up to the page count (any number from 1 while the count is not known yet).
 */
export function pageFromField(text: string, count: number): number | null {
  const trimmed = text.trim();
  if (trimmed === '') return null;
  const value = Number(trimmed);
  if (!Number.isFinite(value) || value < 1) return null;
  if (count > 0 && value > count) return null;
  return Math.floor(value);
}

/** `page` kept within 1 … count. */
export function clampPage(page: number, count: number): number {
  return Math.min(Math.max(1, count), Math.max(1, Math.floor(page)));
}

interface Box {
  getBoundingClientRect(): { top: number; bottom: number };
}

/**
 * The current page: among the visible pages (every frame when none is marked visible) whose
 * frame overlaps the scroll area vertically, the one whose centre is closest to the scroll
 * area's centre; `fallback` when none qualifies.
 */
export function nearestVisiblePdfPage(
  scroller: Box,
  slots: ReadonlyMap<number, Box>,
  visible: ReadonlySet<number>,
  fallback: number,
): number {
  const view = scroller.getBoundingClientRect();
  const centre = (view.top + view.bottom) / 2;
  const candidates = visible.size > 0 ? [...visible] : [...slots.keys()];
  let best = fallback;
  let bestDistance = Infinity;
  for (const page of candidates) {
    const frame = slots.get(page);
    if (!frame) continue;
    const box = frame.getBoundingClientRect();
    if (box.bottom <= view.top || box.top >= view.bottom) continue;
    const distance = Math.abs((box.top + box.bottom) / 2 - centre);
    if (distance < bestDistance || (distance === bestDistance && page < best)) {
      best = page;
      bestDistance = distance;
    }
  }
  return best;
}
