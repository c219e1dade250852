// How many device pixels a page's canvas gets: the screen's density, but never
// more than the pixel budget, whatever the zoom.

/** The most pixels one page's canvas may hold. */
export const CANVAS_PIXEL_BUDGET = 16_000_000;

/** Canvas pixels per CSS pixel for a page of `width` × `height` CSS pixels. */
export function outputScale(devicePixelRatio: number, width: number, height: number, budget = CANVAS_PIXEL_BUDGET): number {
  const density = Math.max(0.1, Number.isFinite(devicePixelRatio) ? devicePixelRatio : 1);
  const area = width * height;
  if (!(area > 0)) return density;
  return Math.min(density, Math.sqrt(budget / area));
}

/** The canvas's pixel size for a page of `width` × `height` CSS pixels at `scale` pixels each. */
export function canvasPixels(width: number, height: number, scale: number): { width: number; height: number } {
  return { width: Math.max(1, Math.floor(width * scale)), height: Math.max(1, Math.floor(height * scale)) };
}
