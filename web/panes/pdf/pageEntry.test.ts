import { describe, expect, it } from 'vitest';
import { clampPage, nearestVisiblePdfPage, pageFromField } from './pageEntry';

describe('the page field', () => {
  it.each([
    ['3', 10, 3],
    [' 7 ', 10, 7],
    ['10', 10, 10],
    ['2.5', 10, 2],
    ['0', 10, null],
    ['11', 10, null],
    ['-1', 10, null],
    ['', 10, null],
    ['abc', 10, null],
    ['Infinity', 10, null],
    ['40', 0, 40],
  ])('"%s" of %s pages goes to %s', (text, count, expected) => {
    expect(pageFromField(text, count)).toBe(expected);
  });

  it('keeps a page within the document', () => {
    expect([clampPage(0, 5), clampPage(9, 5), clampPage(3, 5), clampPage(4, 0)]).toEqual([1, 5, 3, 1]);
  });
});

describe('nearestVisiblePdfPage', () => {
  const box = (top: number, bottom: number) => ({ getBoundingClientRect: () => ({ top, bottom }) });
  const scroller = box(100, 500); // centre 300
  // Pages 1…5, 180 px tall with 20 px gaps, the first at the top of the view.
  const slots = new Map([1, 2, 3, 4, 5].map((n) => [n, box(100 + (n - 1) * 200, 280 + (n - 1) * 200)] as const));

  it.each([
    ['the page whose centre is nearest the view centre', new Set([1, 2, 3]), 2],
    ['only visible pages count', new Set([1, 3]), 1],
    ['every frame counts when none is marked visible', new Set<number>(), 2],
    ['a visible page outside the view does not count', new Set([4, 5]), 9],
  ])('%s', (_name, visible, expected) => {
    expect(nearestVisiblePdfPage(scroller, slots, visible, 9)).toBe(expected);
  });
});
