// Which rendered pages stay when they leave the view. A page that rendered
// quickly is dropped at once and drawn again when it comes back; a slow one is
// kept, up to a few, the one that left the view longest ago going first.

/** A render slower than this marks the page slow. */
export const SLOW_RENDER_MS = 250;
/** How many slow pages stay rendered off-screen besides the one that just left. */
export const KEPT_SLOW_PAGES = 4;

/**
 * The page to clear when `left` has just left the view: `left` itself when it is fast; when it
 * is slow, the slow page that left longest ago once `KEPT_SLOW_PAGES` or more other slow pages
 * are rendered and out of view; otherwise none.
 */
export function pageToClear(
  left: number,
  slow: ReadonlyMap<number, number>,
  rendered: { has(page: number): boolean },
  visible: ReadonlySet<number>,
): number | null {
  if (!slow.has(left)) return left;
  let oldest: number | null = null;
  let oldestAt = Infinity;
  let others = 0;
  for (const [page, leftAt] of slow) {
    if (page === left || visible.has(page) || !rendered.has(page)) continue;
    others += 1;
    if (leftAt < oldestAt) {
      oldest = page;
      oldestAt = leftAt;
    }
  }
  return others >= KEPT_SLOW_PAGES ? oldest : null;
}
