// Zoom and fit: the scale steps of the buttons, keys and wheel, the zoom
// field's rule, and the scale that fits a page to the view.

export const MIN_SCALE = 0.25;
export const MAX_SCALE = 5;
/** The step of the buttons and keys. */
export const ZOOM_STEP = 0.15;
/** The step of one Ctrl+wheel notch. */
export const WHEEL_STEP = 0.1;
/** Room left around a fitted page. */
export const FIT_MARGIN = 48;

export type FitMode = 'width' | 'page';

export interface Size {
  w: number;
  h: number;
}

export function clampScale(scale: number): number {
  return Math.min(MAX_SCALE, Math.max(MIN_SCALE, scale));
}

/** The scale after a zoom step: rounded to two decimals, then kept within bounds. */
export function zoomBy(scale: number, delta: number): number {
  return clampScale(Math.round((scale + delta) * 100) / 100);
}

/** The percentage the zoom field shows. */
export function zoomPercent(scale: number): string {
  return String(Math.round(scale * 100));
}

/** The scale the zoom field's text asks for, or null when it is no number (the field goes back). */
export function scaleFromField(text: string): number | null {
  const value = Number.parseInt(text.trim(), 10);
  if (!Number.isFinite(value)) return null;
  return Math.min(MAX_SCALE * 100, Math.max(MIN_SCALE * 100, value)) / 100;
}

/** A page's size as shown under a rotation: width and height swap at 90 and 270 degrees. */
export function rotatedSize(size: Size, rotation: number): Size {
  return rotation % 180 === 0 ? size : { w: size.h, h: size.w };
}

/** The scale that fits the base page into a view of `view` pixels, or null while a size is unknown. */
export function fitScale(mode: FitMode, base: Size | null, rotation: number, view: { width: number; height: number }): number | null {
  if (!base || base.w <= 0 || base.h <= 0) return null;
  const { w, h } = rotatedSize(base, rotation);
  const width = (view.width - FIT_MARGIN) / w;
  const height = (view.height - FIT_MARGIN) / h;
  return clampScale(mode === 'width' ? width : Math.min(width, height));
}
