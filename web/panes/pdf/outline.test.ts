import { describe, expect, it } from 'vitest';
import { outlineIndent, outlineOf, pageOfDestination } from './outline';

const ref = { num: 12, gen: 0 };
const doc = {
  getDestination: async (name: string) => (name === 'chapter.2' ? [ref, { name: 'XYZ' }, 0, 700, 0] : null),
  getPageIndex: async (target: { num: number }) => {
    if (target.num !== 12) throw new Error('no such page');
    return 4;
  },
};

describe('outline destinations', () => {
  it.each([
    ['a named destination is looked up first', 'chapter.2', 5],
    ['an explicit destination gives its page reference', [ref, { name: 'Fit' }], 5],
    ['a page index counts from zero', [2, { name: 'Fit' }], 3],
    ['an unknown name leads nowhere', 'missing', null],
    ['a reference the document cannot place leads nowhere', [{ num: 99, gen: 0 }], null],
    ['no destination at all', null, null],
  ])('%s', async (_name, dest, expected) => {
    expect(await pageOfDestination(doc, dest)).toBe(expected);
  });
});

it('reads the outline tree as PDF.js gives it, and indents by depth', () => {
  const raw = [{ title: 'One', bold: true, italic: false, dest: 'a', items: [{ title: '', dest: null, items: [] }] }];
  expect(outlineOf(raw)).toEqual([{ title: 'One', bold: true, italic: false, dest: 'a', items: [{ title: '', bold: false, italic: false, dest: null, items: [] }] }]);
  expect(outlineOf(null)).toEqual([]);
  expect([outlineIndent(0), outlineIndent(2)]).toEqual([4, 28]);
});
