import { describe, expect, it } from 'vitest';
import { scrollToShow, THUMB_ROW_HEIGHT as ROW, thumbWindow } from './thumbs';

describe('the thumbnail window', () => {
  it.each([
    ['at the top', 100, 0, 600, { first: 1, last: 6, before: 0, after: 94 * ROW }],
    ['scrolled into the middle', 100, 10 * ROW + 50, 600, { first: 9, last: 16, before: 8 * ROW, after: 84 * ROW }],
    ['scrolled past the end', 100, 1e9, 600, { first: 95, last: 100, before: 94 * ROW, after: 0 }],
    ['a short document', 2, 0, 600, { first: 1, last: 2, before: 0, after: 0 }],
    ['a view smaller than a row still shows a row', 50, 0, 10, { first: 1, last: 3, before: 0, after: 47 * ROW }],
  ])('%s', (_name, pages, scrollTop, height, expected) => {
    expect(thumbWindow(pages, scrollTop, height)).toEqual(expected);
  });

  it('scrolls just enough to show the current row', () => {
    expect(scrollToShow(3, 0, 600)).toBeNull();
    expect(scrollToShow(10, 0, 600)).toBe(10 * ROW - 600);
    expect(scrollToShow(2, 5 * ROW, 600)).toBe(ROW);
  });
});
