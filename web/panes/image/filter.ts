// The colour adjustments applied to exported pixels. The screen shows them as a
// CSS filter; the webview's canvas has no `filter`, so the export computes the
// same filter functions itself, in the order of the CSS filter and in sRGB as
// CSS filter functions are: brightness and contrast as linear transfers,
// saturate, hue-rotate, grayscale and sepia as colour matrices (each step
// clamped, as each filter primitive is), then a Gaussian blur.
import { INITIAL_ADJUSTMENTS, type Adjustments } from './edits';

/** Row-major 3 × 3 matrix over red, green and blue, plus an offset per channel. */
interface ColourStep {
  m: readonly number[];
  offset: number;
}

export interface Pixels {
  data: Uint8ClampedArray;
  width: number;
  height: number;
}

function linear(slope: number, intercept: number): ColourStep {
  return { m: [slope, 0, 0, 0, slope, 0, 0, 0, slope], offset: intercept };
}

function saturate(s: number): ColourStep {
  return {
    m: [
      0.213 + 0.787 * s, 0.715 - 0.715 * s, 0.072 - 0.072 * s,
      0.213 - 0.213 * s, 0.715 + 0.285 * s, 0.072 - 0.072 * s,
      0.213 - 0.213 * s, 0.715 - 0.715 * s, 0.072 + 0.928 * s,
    ],
    offset: 0,
  };
}

function hueRotate(degrees: number): ColourStep {
  const a = (degrees * Math.PI) / 180;
  const c = Math.cos(a);
  const s = Math.sin(a);
  return {
    m: [
      0.213 + c * 0.787 - s * 0.213, 0.715 - c * 0.715 - s * 0.715, 0.072 - c * 0.072 + s * 0.928,
      0.213 - c * 0.213 + s * 0.143, 0.715 + c * 0.285 + s * 0.14, 0.072 - c * 0.072 - s * 0.283,
      0.213 - c * 0.213 - s * 0.787, 0.715 - c * 0.715 + s * 0.715, 0.072 + c * 0.928 + s * 0.072,
    ],
    offset: 0,
  };
}

function grayscale(amount: number): ColourStep {
  const k = 1 - Math.min(1, Math.max(0, amount));
  return {
    m: [
      0.2126 + 0.7874 * k, 0.7152 - 0.7152 * k, 0.0722 - 0.0722 * k,
      0.2126 - 0.2126 * k, 0.7152 + 0.2848 * k, 0.0722 - 0.0722 * k,
      0.2126 - 0.2126 * k, 0.7152 - 0.7152 * k, 0.0722 + 0.9278 * k,
    ],
    offset: 0,
  };
}

function sepia(amount: number): ColourStep {
  const k = 1 - Math.min(1, Math.max(0, amount));
  return {
    m: [
      0.393 + 0.607 * k, 0.769 - 0.769 * k, 0.189 - 0.189 * k,
      0.349 - 0.349 * k, 0.686 + 0.314 * k, 0.168 - 0.168 * k,
      0.272 - 0.272 * k, 0.534 - 0.534 * k, 0.131 + 0.869 * k,
    ],
    offset: 0,
  };
}

/** The colour steps of the adjustments, in the CSS filter's order; those at their initial value are left out. */
export function colourSteps(a: Adjustments): ColourStep[] {
  const steps: ColourStep[] = [];
  const initial = INITIAL_ADJUSTMENTS;
  if (a.brightness !== initial.brightness) steps.push(linear(a.brightness / 100, 0));
  if (a.contrast !== initial.contrast) steps.push(linear(a.contrast / 100, 0.5 - (0.5 * a.contrast) / 100));
  if (a.saturation !== initial.saturation) steps.push(saturate(a.saturation / 100));
  if (a.hue !== initial.hue) steps.push(hueRotate(a.hue));
  if (a.grayscale !== initial.grayscale) steps.push(grayscale(a.grayscale / 100));
  if (a.sepia !== initial.sepia) steps.push(sepia(a.sepia / 100));
  return steps;
}

const unit = (value: number) => (value < 0 ? 0 : value > 1 ? 1 : value);

function applyColour(pixels: Pixels, steps: readonly ColourStep[]): void {
  const { data } = pixels;
  for (let i = 0; i < data.length; i += 4) {
    let r = data[i]! / 255;
    let g = data[i + 1]! / 255;
    let b = data[i + 2]! / 255;
    for (const { m, offset } of steps) {
      const nr = unit(m[0]! * r + m[1]! * g + m[2]! * b + offset);
      const ng = unit(m[3]! * r + m[4]! * g + m[5]! * b + offset);
      const nb = unit(m[6]! * r + m[7]! * g + m[8]! * b + offset);
      r = nr;
      g = ng;
      b = nb;
    }
    data[i] = Math.round(r * 255);
    data[i + 1] = Math.round(g * 255);
    data[i + 2] = Math.round(b * 255);
  }
}

/** Widths of three box blurs whose sum approximates a Gaussian of deviation `sigma`. */
export function boxWidths(sigma: number): number[] {
  const ideal = Math.sqrt((12 * sigma * sigma) / 3 + 1);
  let lower = Math.floor(ideal);
  if (lower % 2 === 0) lower -= 1;
  const upper = lower + 2;
  const m = Math.round((12 * sigma * sigma - 3 * lower * lower - 12 * lower - 9) / (-4 * lower - 4));
  return [0, 1, 2].map((i) => (i < m ? lower : upper));
}

/** One box blur of radius `r` along rows (`step` 4) or columns (`step` 4 × width), edges extended. */
function boxPass(source: Float32Array, target: Float32Array, length: number, lines: number, along: number, across: number, r: number): void {
  const span = 2 * r + 1;
  for (let line = 0; line < lines; line += 1) {
    const base = line * across;
    for (let channel = 0; channel < 4; channel += 1) {
      const at = (i: number) => source[base + Math.min(length - 1, Math.max(0, i)) * along + channel]!;
      let sum = 0;
      for (let i = -r - 1; i < r; i += 1) sum += at(i);
      for (let i = 0; i < length; i += 1) {
        sum += at(i + r) - at(i - r - 1);
        target[base + i * along + channel] = sum / span;
      }
    }
  }
}

function applyBlur(pixels: Pixels, sigma: number): void {
  const { data, width, height } = pixels;
  // Blurred with premultiplied alpha, so that transparent pixels lend no colour.
  const a = new Float32Array(data.length);
  const b = new Float32Array(data.length);
  for (let i = 0; i < data.length; i += 4) {
    const alpha = data[i + 3]! / 255;
    a[i] = data[i]! * alpha;
    a[i + 1] = data[i + 1]! * alpha;
    a[i + 2] = data[i + 2]! * alpha;
    a[i + 3] = data[i + 3]!;
  }
  for (const w of boxWidths(sigma)) {
    const r = (w - 1) / 2;
    if (r <= 0) continue;
    boxPass(a, b, width, height, 4, width * 4, r);
    boxPass(b, a, height, width, width * 4, 4, r);
  }
  for (let i = 0; i < data.length; i += 4) {
    const alpha = a[i + 3]!;
    const k = alpha > 0 ? 255 / alpha : 0;
    data[i] = a[i]! * k;
    data[i + 1] = a[i + 1]! * k;
    data[i + 2] = a[i + 2]! * k;
    data[i + 3] = alpha;
  }
}

/** Whether the adjustments change pixels at all. */
export function adjusts(a: Adjustments): boolean {
  return colourSteps(a).length > 0 || a.blur > 0;
}

/**
 * Applies the adjustments to pixels in place. `scale` is the export's scale: the blur is as wide,
 * relative to the picture, as it shows on screen.
 */
export function applyAdjustments(pixels: Pixels, a: Adjustments, scale = 1): void {
  const steps = colourSteps(a);
  if (steps.length > 0) applyColour(pixels, steps);
  if (a.blur > 0) applyBlur(pixels, a.blur * scale);
}
