// Ranking of palette rows against what the user typed: the query's characters
// must appear in the label in order; earlier and tighter matches rank higher.

/** Rows shown at most, whatever the number of matches. */
export const PALETTE_LIMIT = 50;

/**
 * The score of a label for a query (lower is better), or null when the label
 * does not contain the query's characters in order. An empty query scores 0.
 * The score is the position of the first matched character plus the number
 * of label characters passed over before the query was used up.
 */
export function fuzzyScore(label: string, query: string): number | null {
  if (query === '') return 0;
  const text = label.toLowerCase();
  const wanted = query.toLowerCase();
  let next = 0;
  let first = -1;
  let skipped = 0;
  for (let i = 0; i < text.length && next < wanted.length; i += 1) {
    if (text[i] === wanted[next]) {
      if (first < 0) first = i;
      next += 1;
    } else {
      skipped += 1;
    }
  }
  return next === wanted.length ? first + skipped : null;
}

/** The matching items by ascending score, ties in their given order, at most `limit`. */
export function rankByLabel<T extends { label: string }>(items: readonly T[], query: string, limit = PALETTE_LIMIT): T[] {
  const scored: { item: T; score: number; index: number }[] = [];
  items.forEach((item, index) => {
    const score = fuzzyScore(item.label, query);
    if (score !== null) scored.push({ item, score, index });
  });
  scored.sort((a, b) => a.score - b.score || a.index - b.index);
  return scored.slice(0, limit).map((entry) => entry.item);
}
