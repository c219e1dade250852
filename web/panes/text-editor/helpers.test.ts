import { jsxLanguage, tsxLanguage } from '@codemirror/lang-javascript';
import { describe, expect, it } from 'vitest';
import { sourceDiagnostics } from './diagnostics';
import { formatHtmlSource, formatSource } from './format';
import { densityOf, resolveLanguage } from './language';
import { applyInlineWrap, buildImageEmbed, buildMarkdownLink } from './builders';
import { fenceLanguage } from './setup';

describe('formatSource', () => {
  it.each([
    ['markdown', 'a  \n\n\n', 'a\n'],
    ['markdown', 'a\r\nb \t\rc', 'a\nb\nc\n'],
    ['plain', '', '\n'],
    ['plain', 'x\t\n  y  ', 'x\n  y\n'],
    ['html', '<p>Hi</p>', '<p>Hi</p>\n'],
  ] as const)('%s %j → %j', (language, input, expected) => {
    expect(formatSource(language, input)).toBe(expected);
  });
});

describe('formatHtmlSource', () => {
  it.each([
    [
      'nests and keeps short elements on one line',
      '<div><p>Hi</p><br><span>x</span></div>',
      ['<div>', '  <p>Hi</p>', '  <br>', '  <span>x</span>', '</div>'],
    ],
    [
      'does not indent after declarations, comments and self-closing tags',
      '<!DOCTYPE html>\r\n<html><!-- note --><img src="a.png"/><body>\n  text\n</body></html>',
      ['<!DOCTYPE html>', '<html>', '  <!-- note -->', '  <img src="a.png"/>', '  <body>text</body>', '</html>'],
    ],
    ['never indents below zero', '</b><i>x</i>', ['</b>', '<i>x</i>']],
    ['keeps ">" inside quoted attributes', '<a title="1 > 0"><b>y</b></a>', ['<a title="1 > 0">', '  <b>y</b>', '</a>']],
    [
      'keeps script content as one piece',
      '<script>if (a<b) { x(); }</script><div><em>z</em> w</div>',
      ['<script>if (a<b) { x(); }</script>', '<div>', '  <em>z</em>', '  w', '</div>'],
    ],
  ])('%s', (_name, input, lines) => {
    expect(formatHtmlSource(input)).toBe(lines.join('\n') + '\n');
  });
});

describe('sourceDiagnostics', () => {
  const summary = (language: 'plain' | 'markdown' | 'html', text: string) =>
    sourceDiagnostics(language, text).map((d) => [d.severity, d.message, text.slice(d.from, d.to)]);

  it('reports unclosed and mismatched tags in position order', () => {
    expect(summary('html', '<div><span></div>')).toEqual([
      ['warning', '<div> is not closed.', '<div>'],
      ['warning', '<span> is not closed.', '<span>'],
      ['warning', 'Closing </div> does not match <span>.', '</div>'],
    ]);
  });

  it.each([
    ['a closing tag with nothing open', '</p>', [['warning', 'Closing </p> has no opening tag.', '</p>']]],
    ['void, self-closing, comments and declarations', '<!doctype html><!-- <b> --><br><img/><x-y/><?pi?>', []],
    ['balanced markup', '<ul><li>a</li><LI>b</li></ul>', []],
    ['tags inside script text', '<script>if (a <b) {}</script>', []],
  ])('html: %s', (_name, text, expected) => {
    expect(summary('html', text)).toEqual(expected);
  });

  it('marks trailing whitespace of every line, sorted with tag warnings', () => {
    const diagnostics = sourceDiagnostics('html', '<p> \t\nx  \r\n</i>');
    expect(diagnostics.map((d) => [d.from, d.to, d.message])).toEqual([
      [0, 3, '<p> is not closed.'],
      [3, 5, 'Trailing whitespace.'],
      [7, 9, 'Trailing whitespace.'],
      [11, 15, 'Closing </i> does not match <p>.'],
    ]);
    expect(new Set(diagnostics.map((d) => d.source))).toEqual(new Set(['Tessel']));
  });

  it.each([
    ['plain', 'a  \n<div>', 0],
    ['markdown', 'a  \n<div>', 1],
  ] as const)('%s runs only the checks of its language', (language, text, count) => {
    expect(sourceDiagnostics(language, text)).toHaveLength(count);
  });
});

describe('applyInlineWrap', () => {
  it.each([
    ['keeps surrounding white space outside', 'a word b', 1, 7, 'a **word** b', 'word'],
    ['empty selection puts the caret between markers', 'ab', 1, 1, 'a****b', ''],
    ['blank selection is replaced', 'a   b', 1, 4, 'a****b', ''],
  ])('%s', (_name, text, from, to, expected, selected) => {
    const edit = applyInlineWrap(text, from, to, '**', '**');
    expect(edit.text).toBe(expected);
    expect(edit.text.slice(edit.from, edit.to)).toBe(selected);
    if (selected === '') expect(edit.from).toBe(from + 2);
  });
});

describe('builders', () => {
  it.each([
    ['[', '', 'x.md', '[x.md](x.md)'],
    ['![', 'alt', 'pic.png', '![alt](pic.png)'],
    ['[', '  ', '  ', '[link]()'],
  ] as const)('buildMarkdownLink(%j, %j, %j)', (prefix, text, address, expected) => {
    expect(buildMarkdownLink(prefix, text, address)).toBe(expected);
  });

  it.each([
    ['markdown', 'data:image/png;base64,AA', '', '![](data:image/png;base64,AA)'],
    ['html', 'data:image/png;base64,AA', '', '<img src="data:image/png;base64,AA" alt="" />'],
    ['html', 'a.png', 'say "hi"', '<img src="a.png" alt="say &quot;hi&quot;" />'],
  ] as const)('buildImageEmbed(%s)', (language, url, alt, expected) => {
    expect(buildImageEmbed(language, url, alt)).toBe(expected);
  });
});

describe('language options', () => {
  it.each([
    [undefined, false, 'plain'],
    [undefined, true, 'markdown'],
    ['html', true, 'html'],
  ] as const)('resolveLanguage(%s, toolbar %s) is %s', (language, toolbar, expected) => {
    expect(resolveLanguage(language, toolbar)).toBe(expected);
  });

  it.each([
    ['plain', false, 'reading'],
    ['plain', true, 'plain'],
    ['markdown', false, 'source'],
    ['html', true, 'source'],
  ] as const)('densityOf(%s, mono %s) is %s', (language, mono, expected) => {
    expect(densityOf(language, mono)).toBe(expected);
  });

  it.each([
    ['js', jsxLanguage],
    ['cjs', jsxLanguage],
    ['tsx {1,3}', tsxLanguage],
    ['TypeScript', tsxLanguage],
    ['python', null],
  ])('a fence of %j', (info, expected) => {
    expect(fenceLanguage(info)).toBe(expected);
  });
});
