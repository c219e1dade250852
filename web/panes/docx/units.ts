// Font sizes between the toolbar, which speaks in points, and Word, which
// keeps a run's size in half-points (w:sz 22 is 11 pt).

/** The sizes the toolbar offers, in points. */
export const FONT_SIZES: readonly number[] = [8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72];

export function toHalfPoints(points: number): number {
  return Math.round(points * 2);
}

/** Whole points, as the size list shows them: 21 half-points show as 11. */
export function fromHalfPoints(halfPoints: number): number {
  return Math.round(halfPoints / 2);
}

/** The size drop-down's label: the selection's size in points, or "Size" when it has none. */
export function sizeLabel(halfPoints: number | undefined | null): string {
  return typeof halfPoints === 'number' && halfPoints > 0 ? String(fromHalfPoints(halfPoints)) : 'Size';
}
