import { EditorState } from '@codemirror/state';
import { describe, expect, it } from 'vitest';
import { buildDocument, sliceEnd } from './document';

describe('building a document in slices', () => {
  it.each([
    ['plain lines', 'alpha\nbeta\ngamma\n'],
    ['no final break', 'one\ntwo'],
    ['windows breaks', 'a\r\nb\r\nc\r\n\r\nd'],
    ['old mac breaks', 'a\rb\rc\r\rd'],
    ['mixed, with a pair on a slice edge', 'ab\r\ncd\ref\ngh\r\n\n\r'],
    ['empty lines only', '\n\n\n\n'],
    ['one long line', 'x'.repeat(50)],
    ['empty', ''],
  ])('%s: the same lines as the editor makes of the string', async (_, text) => {
    for (const size of [1, 2, 3, 7, 1000]) {
      const doc = await buildDocument(text, () => false, size, size === 7 ? 0 : 50);
      const expected = EditorState.create({ doc: text }).doc;
      expect(doc!.toJSON(), `slice ${size}`).toEqual(expected.toJSON());
      expect(doc!.length).toBe(expected.length);
    }
  });

  it('ends a slice after a whole line break', () => {
    expect(sliceEnd('ab\r\ncd', 0, 2)).toBe(4);
    expect(sliceEnd('ab\r\ncd', 0, 3)).toBe(4);
    expect(sliceEnd('ab\rcd\n', 0, 1)).toBe(3);
    expect(sliceEnd('abcd', 0, 1)).toBe(4);
    expect(sliceEnd('abcd', 2, 5)).toBe(4);
  });

  it('stops between tasks once cancelled', async () => {
    let checks = 0;
    const doc = await buildDocument('a\nb\nc\nd\n', () => ++checks >= 2, 1, 0);
    expect(doc).toBeNull();
    expect(checks).toBe(2);
  });
});
