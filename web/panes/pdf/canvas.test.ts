import { describe, expect, it } from 'vitest';
import { CANVAS_PIXEL_BUDGET, canvasPixels, outputScale } from './canvas';

describe('the canvas pixel budget', () => {
  it.each([
    ['a letter page at 100 % on a plain screen', 1, 612, 792],
    ['a letter page at 500 % on a dense screen', 2, 3060, 3960],
    ['a 10,000-point square page at 500 %', 2, 50_000, 50_000],
    ['a 10,000-point square page at 25 %', 3, 2_500, 2_500],
  ])('%s stays within 16 million pixels', (_name, dpr, width, height) => {
    const scale = outputScale(dpr, width, height);
    const pixels = canvasPixels(width, height, scale);
    expect(pixels.width * pixels.height).toBeLessThanOrEqual(CANVAS_PIXEL_BUDGET);
    expect(scale).toBeLessThanOrEqual(dpr);
  });

  it('draws at the screen density while the page fits the budget', () => {
    expect(outputScale(2, 1224, 1584)).toBe(2);
    expect(canvasPixels(612.4, 792.9, 2)).toEqual({ width: 1224, height: 1585 });
  });

  it('never goes below a tenth of a pixel per point of density', () => {
    expect(outputScale(0, 100, 100)).toBe(0.1);
  });
});
