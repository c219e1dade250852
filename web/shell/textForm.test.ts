import { describe, expect, it } from 'vitest';
import { applyTextForm, splitTextForm } from './textForm';

describe('text form', () => {
  it.each([
    ['LF only', 'a\nb\n', 'a\nb\n', {}],
    ['CRLF throughout', 'a\r\nb\r\n', 'a\nb\n', { lineEnding: 'crlf' }],
    ['a mark', '\uFEFF# T\n', '# T\n', { bom: true }],
    ['a mark and CRLF', '\uFEFFa\r\n\r\nb', 'a\n\nb', { bom: true, lineEnding: 'crlf' }],
    ['CR throughout', 'a\rb\r\rc', 'a\nb\n\nc', { lineEnding: 'cr' }],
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

  it.each([
    ['mixed breaks, read and written untouched', 'a\r\nb\nc\rd', 'a\nb\nc\nd', 'a\r\nb\nc\rd'],
    ['lines edited in place keep their breaks', 'a\r\nb\nc\r\nd\r\n', 'a\nB\nc\nD\n', 'a\r\nB\nc\r\nD\r\n'],
    ['a line added between takes the most common break', 'a\r\nb\r\nc\nd\r\n', 'a\nb\nnew\nc\nd\n', 'a\r\nb\r\nnew\r\nc\nd\r\n'],
    ['edits at two places leave the lines between alone', 'a\nb\r\nc\rd\ne\r\nf\n', 'A\nb\nc\nd\ne\nnew\nf\n', 'A\nb\r\nc\rd\ne\r\nnew\nf\n'],
    ['repeated blank lines do not shift the pairing', 'a\r\n\nb\r\n\nc\r\n', '\na\n\nb\n\nc\n', '\r\na\r\n\nb\r\n\nc\r\n'],
    ['lines removed', 'a\nb\r\nc\rd\ne\r\n', 'a\nd\ne\r\n'.replace('\r', ''), 'a\nd\ne\r\n'],
    ['a line added at the end', 'a\r\nb\nc\n', 'a\nb\nc\nd', 'a\r\nb\nc\nd'],
    ['the last line edited', 'a\r\nb\r\nc\n', 'a\nb\nc2\n', 'a\r\nb\r\nc2\n'],
    ['everything replaced', 'a\r\nb\r\nc\n', 'x\ny', 'x\r\ny'],
    ['emptied', 'a\r\nb\n', '', ''],
  ])('%s', (_name, raw, edited, written) => {
    const { text, form } = splitTextForm(raw);
    expect(text).toBe(raw.replace(/\r\n?/g, '\n'));
    expect(form.mixedBreaks).toBeDefined();
    expect(applyTextForm(edited, form)).toBe(written);
  });

  it('a mixed file compares later saves with the text written last', () => {
    const { text, form } = splitTextForm('\uFEFFa\r\nb\nc\r\n');
    expect(applyTextForm(text.replace('b\n', 'b\nnew\n'), form)).toBe('\uFEFFa\r\nb\nnew\r\nc\r\n');
    // The lines written then are the file's own now, each with its break.
    expect(applyTextForm('a\nB\nnew\nc\n', form)).toBe('\uFEFFa\r\nB\nnew\r\nc\r\n');
  });
});
