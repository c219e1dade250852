import { describe, expect, it } from 'vitest';
import { defaultCrop, fromPercent, normaliseRect, toPercent } from './crop';

const square = { width: 1000, height: 1000 };

describe('default crop', () => {
  it.each([
    ['16:9 of a square', square, 16 / 9, { x: 90, y: 269, width: 820, height: 461 }],
    ['free of a square', square, null, { x: 90, y: 90, width: 820, height: 820 }],
    ['1:1 of a landscape picture is limited by its height', { width: 4000, height: 3000 }, 1, { x: 770, y: 270, width: 2460, height: 2460 }],
    ['9:16 of a landscape picture', { width: 1600, height: 900 }, 9 / 16, { x: 592, y: 81, width: 415, height: 738 }],
    ['of a one-pixel picture', { width: 1, height: 1 }, 16 / 9, { x: 0, y: 0, width: 1, height: 1 }],
  ] as const)('%s', (_name, image, ratio, expected) => {
    expect(defaultCrop(image, ratio)).toEqual(expected);
  });
});

describe('normalising', () => {
  it.each([
    ['rounds to whole pixels', { x: 10.4, y: 10.6, width: 99.5, height: 50.2 }, { x: 10, y: 11, width: 100, height: 50 }],
    ['keeps at least one pixel', { x: 5, y: 5, width: 0.2, height: -4 }, { x: 5, y: 5, width: 1, height: 1 }],
    ['never larger than the picture', { x: -50, y: -50, width: 5000, height: 5000 }, { x: 0, y: 0, width: 1000, height: 1000 }],
    ['pushed back inside at the far edge', { x: 950, y: 990, width: 100, height: 100 }, { x: 900, y: 900, width: 100, height: 100 }],
  ] as const)('%s', (_name, rect, expected) => {
    expect(normaliseRect(rect, square)).toEqual(expected);
  });

  it('goes through percentages of the picture and back unchanged', () => {
    const image = { width: 4000, height: 3000 };
    const rect = { x: 123, y: 456, width: 2000, height: 1125 };
    expect(toPercent(rect, image)).toEqual({ x: 3.075, y: 15.2, width: 50, height: 37.5 });
    expect(fromPercent(toPercent(rect, image), image)).toEqual(rect);
  });
});
