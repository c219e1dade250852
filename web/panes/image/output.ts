// The plan of an export: which part of the picture is drawn, at what scale,
// into how large a canvas, and how a layer's text breaks into lines. Pure, so
// that the limits are tested without a canvas.
import type { Edits, Rect, Resize } from './edits';
import { rotatedSize, type Size } from './geometry';

export const MAX_EXPORT_PIXELS = 50_000_000;
export const MIN_SCALE = 0.01;
export const MAX_SCALE = 8;

export const EXPORT_LOAD_FAILED = 'could not load image for export';
export const EXPORT_CANVAS_FAILED = 'could not create image export canvas';

export function exportTooLarge(pixels: number): string {
  return `image export is too large (${Math.round(pixels).toLocaleString('en-US')} pixels)`;
}

/** The scale of the export size setting, within 0.01 … 8 (1 when it makes no number). */
export function scaleFactor(resize: Resize, rotated: Size): number {
  let factor: number;
  switch (resize.mode) {
    case 'percent':
      factor = resize.value / 100;
      break;
    case 'width':
      factor = resize.value / rotated.width;
      break;
    case 'height':
      factor = resize.value / rotated.height;
      break;
    default:
      factor = 1;
  }
  return Number.isFinite(factor) ? Math.min(MAX_SCALE, Math.max(MIN_SCALE, factor)) : 1;
}

export interface ExportPlan {
  /** The part of the picture drawn: the crop, or all of it. */
  source: Rect;
  /** The drawn part's size as it comes out, turned by the rotation. */
  rotated: Size;
  factor: number;
  width: number;
  height: number;
}

/** How the record exports a picture of `image` size; throws when the output would be too large. */
export function planExport(edits: Pick<Edits, 'crop' | 'rotation' | 'resize'>, image: Size): ExportPlan {
  const source = edits.crop ?? { x: 0, y: 0, width: image.width, height: image.height };
  const cropped = { width: Math.max(1, source.width), height: Math.max(1, source.height) };
  const rotated = rotatedSize(cropped, edits.rotation);
  const factor = scaleFactor(edits.resize, rotated);
  const width = Math.max(1, Math.round(rotated.width * factor));
  const height = Math.max(1, Math.round(rotated.height * factor));
  const pixels = width * height;
  if (!Number.isFinite(pixels) || pixels > MAX_EXPORT_PIXELS) throw new Error(exportTooLarge(pixels));
  return { source, rotated, factor, width, height };
}

/**
 * A layer's text in lines no wider than its box: words move down whole. A box without a width
 * takes the whole text on one line; a word wider than the box gets a line of its own. Line
 * breaks typed into the text are kept.
 */
export function wrapLines(text: string, box: number, size: number, measure: (line: string) => number): string[] {
  const limit = Math.max(size, box > 0 ? box : size * text.length);
  const lines: string[] = [];
  for (const paragraph of text.split(/\r\n|\r|\n/)) {
    let line = '';
    for (const word of paragraph.split(/\s+/).filter(Boolean)) {
      const candidate = line ? `${line} ${word}` : word;
      if (line && measure(candidate) > limit) {
        lines.push(line);
        line = word;
      } else {
        line = candidate;
      }
    }
    lines.push(line);
  }
  return lines;
}

export const LINE_HEIGHT = 1.16;
export const OUTLINE = 'rgba(0,0,0,0.38)';
export const outlineWidth = (size: number): number => Math.max(2, size * 0.08);
