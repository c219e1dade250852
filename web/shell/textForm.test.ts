import { describe, expect, it } from 'vitest';
import { applyTextForm, splitTextForm } from './textForm';

describe('text form', () => {
  it.each([
    ['LF only', 'a\nb\n', 'a\nb\n', {}],
    ['CRLF throughout', 'a\r\nb\r\n', 'a\nb\n', { lineEnding: 'crlf' }],
    ['a mark', '\uFEFF# T\n', '# T\n', { bom: true }],
    ['a mark and CRLF', '\uFEFFa\r\n\r\nb', 'a\n\nb', { bom: true, lineEnding: 'crlf' }],
    ['mixed breaks stay as they are', 'a\r\nb\nc', 'a\r\nb\nc', {}],
    ['a lone CR stays', 'a\r\nb\rc', 'a\r\nb\rc', {}],
    ['no break', 'one line', 'one line', {}],
    ['a mark further in is text', 'a\uFEFFb', 'a\uFEFFb', {}],
  ])('%s', (_name, raw, text, form) => {
    const split = splitTextForm(raw);
    expect(split).toEqual({ text, form });
    expect(applyTextForm(split.text, split.form)).toBe(raw);
  });

  it('writes lines added in the editor in the file\u2019s form', () => {
    const { text, form } = splitTextForm('\uFEFFfirst\r\nsecond\r\n');
    expect(applyTextForm(`${text}third\nfourth`, form)).toBe('\uFEFFfirst\r\nsecond\r\nthird\r\nfourth');
  });
});
