// Crop rectangles in picture pixels: kept whole and inside the picture, the
// default crop for an aspect, and the percentages the crop frame works in.
import type { Rect } from './edits';
import type { Size } from './geometry';

export interface Aspect {
  label: string;
  /** Width ÷ height; null for a free crop. */
  ratio: number | null;
}

export const ASPECTS: readonly Aspect[] = Object.freeze([
  { label: 'free', ratio: null },
  { label: '1:1', ratio: 1 },
  { label: '4:3', ratio: 4 / 3 },
  { label: '3:2', ratio: 3 / 2 },
  { label: '16:9', ratio: 16 / 9 },
  { label: '9:16', ratio: 9 / 16 },
]);

/** The ratio of an aspect's label; null for a free crop or a label that names none. */
export function ratioOf(label: string): number | null {
  return ASPECTS.find((aspect) => aspect.label === label)?.ratio ?? null;
}

/** Whole pixels, at least 1 × 1, never past the picture's edges. */
export function normaliseRect(rect: Rect, image: Size): Rect {
  const width = Math.min(image.width, Math.max(1, Math.round(rect.width)));
  const height = Math.min(image.height, Math.max(1, Math.round(rect.height)));
  return {
    x: Math.min(image.width - width, Math.max(0, Math.round(rect.x))),
    y: Math.min(image.height - height, Math.max(0, Math.round(rect.y))),
    width,
    height,
  };
}

const DEFAULT_SHARE = 0.82;

/** 82 % of the picture, in the aspect when there is one, centred. */
export function defaultCrop(image: Size, ratio: number | null): Rect {
  let width = DEFAULT_SHARE * image.width;
  let height = ratio ? width / ratio : DEFAULT_SHARE * image.height;
  if (height > DEFAULT_SHARE * image.height) {
    height = DEFAULT_SHARE * image.height;
    if (ratio) width = height * ratio;
  }
  return normaliseRect({ x: (image.width - width) / 2, y: (image.height - height) / 2, width, height }, image);
}

export interface PercentRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export function toPercent(rect: Rect, image: Size): PercentRect {
  return {
    x: (rect.x / image.width) * 100,
    y: (rect.y / image.height) * 100,
    width: (rect.width / image.width) * 100,
    height: (rect.height / image.height) * 100,
  };
}

export function fromPercent(percent: PercentRect, image: Size): Rect {
  return normaliseRect(
    {
      x: (percent.x / 100) * image.width,
      y: (percent.y / 100) * image.height,
      width: (percent.width / 100) * image.width,
      height: (percent.height / 100) * image.height,
    },
    image,
  );
}
