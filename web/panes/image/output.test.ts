import { describe, expect, it } from 'vitest';
import type { Resize } from './edits';
import type { Rotation } from './geometry';
import { planExport, scaleFactor, wrapLines } from './output';

const big = { width: 4000, height: 3000 };

describe('export size', () => {
  it.each<[string, Resize, Rotation, { x: number; y: number; width: number; height: number } | null, [number, number]]>([
    ['the original size', { mode: 'original' }, 0, null, [4000, 3000]],
    ['half by percent', { mode: 'percent', value: 50 }, 0, null, [2000, 1500]],
    ['a width, cropped and turned', { mode: 'width', value: 1200 }, 90, { x: 0, y: 0, width: 2000, height: 1000 }, [1200, 2400]],
    ['a height, turned', { mode: 'height', value: 400 }, 270, null, [300, 400]],
    ['a scale below 0.01 stops there', { mode: 'width', value: 16 }, 0, null, [40, 30]],
    ['a scale above 8 stops there', { mode: 'percent', value: 1000 }, 0, { x: 0, y: 0, width: 100, height: 100 }, [800, 800]],
    ['a scale that makes no number is 1', { mode: 'percent', value: Number.NaN }, 0, null, [4000, 3000]],
    ['never below one pixel', { mode: 'percent', value: 1 }, 0, { x: 0, y: 0, width: 10, height: 10 }, [1, 1]],
  ])('%s', (_name, resize, rotation, crop, size) => {
    const plan = planExport({ crop, rotation, resize }, big);
    expect([plan.width, plan.height]).toEqual(size);
  });

  it.each<[string, Resize, { width: number; height: number }, string | null]>([
    ['800 % of 10,000 × 10,000 is refused', { mode: 'percent', value: 800 }, { width: 10000, height: 10000 }, 'image export is too large (6,400,000,000 pixels)'],
    ['50,000,000 pixels exactly pass', { mode: 'original' }, { width: 10000, height: 5000 }, null],
    ['one row more does not', { mode: 'original' }, { width: 10000, height: 5001 }, 'image export is too large (50,010,000 pixels)'],
  ])('%s', (_name, resize, image, error) => {
    const plan = () => planExport({ crop: null, rotation: 0, resize }, image);
    if (error) expect(plan).toThrow(error);
    else expect(plan).not.toThrow();
  });

  it('scales by the turned size for a width or height', () => {
    expect(scaleFactor({ mode: 'width', value: 1000 }, { width: 2000, height: 4000 })).toBe(0.5);
    expect(scaleFactor({ mode: 'height', value: 1000 }, { width: 2000, height: 4000 })).toBe(0.25);
  });
});

describe('text lines', () => {
  // Each character is 10 pixels wide.
  const measure = (line: string) => line.length * 10;

  it.each([
    ['words move down whole', 'one two three four', 90, 20, ['one two', 'three', 'four']],
    ['a word wider than the box has a line of its own', 'a enormousword b', 60, 20, ['a', 'enormousword', 'b']],
    ['a box without a width keeps one line', 'one two three four', 0, 20, ['one two three four']],
    ['the box is never narrower than the size', 'ab cd', 10, 50, ['ab cd']],
    ['runs of white space are one gap', '  one \t two  ', 200, 20, ['one two']],
    ['typed line breaks stay', 'one\ntwo', 200, 20, ['one', 'two']],
  ] as const)('%s', (_name, text, box, size, lines) => {
    expect(wrapLines(text, box, size, measure)).toEqual(lines);
  });
});
