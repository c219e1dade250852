import { describe, expect, it } from 'vitest';
import { markNumbers, markProperties, NEW_MARK_PROPERTIES, restoreMarks } from './marks';

// As LibreOffice and pandoc write a footnote mark, and an endnote mark with no properties.
const LIBREOFFICE = '<w:r><w:rPr><w:rStyle w:val="FootnoteAnchor"/></w:rPr><w:footnoteReference w:id="2"/></w:r>';
const PANDOC = '<w:r>\n  <w:rPr><w:rStyle w:val="FootnoteReference" /></w:rPr>\n  <w:footnoteReference w:id="20" />\n</w:r>';
const BARE_ENDNOTE = '<w:r><w:endnoteReference w:id="3"/></w:r>';
const body = (...runs: string[]) => `<w:body><w:p><w:r><w:t>Text</w:t></w:r>${runs.join('')}</w:p></w:body>`;

describe('note marks as the file holds them', () => {
  it('reads the run properties of each mark by kind and id', () => {
    expect(markProperties(body(LIBREOFFICE, PANDOC, BARE_ENDNOTE))).toEqual(
      new Map([
        ['footnote:2', '<w:rPr><w:rStyle w:val="FootnoteAnchor"/></w:rPr>'],
        ['footnote:20', '<w:rPr><w:rStyle w:val="FootnoteReference" /></w:rPr>'],
      ]),
    );
  });

  const original = markProperties(body(LIBREOFFICE, PANDOC));
  it.each<[string, string, string | null]>([
    ['a mark the library wrote bare gets its properties back', body('<w:r><w:footnoteReference w:id="2"/></w:r>'), body(LIBREOFFICE)],
    [
      'a new mark is raised; a footnote and an endnote of the same id are told apart',
      body('<w:r><w:footnoteReference w:id="7"/></w:r>', '<w:r><w:endnoteReference w:id="2"/></w:r>'),
      body(`<w:r>${NEW_MARK_PROPERTIES}<w:footnoteReference w:id="7"/></w:r>`, `<w:r>${NEW_MARK_PROPERTIES}<w:endnoteReference w:id="2"/></w:r>`),
    ],
    ['marks that kept their properties need nothing', body(LIBREOFFICE), null],
  ])('%s', (_name, written, expected) => {
    expect(restoreMarks(written, original)).toBe(expected);
  });

  it.each<[string, ('footnote' | 'endnote')[], string[]]>([
    ['footnotes count from 1', ['footnote', 'footnote', 'footnote'], ['1', '2', '3']],
    ['endnotes count on their own', ['footnote', 'endnote', 'footnote', 'endnote'], ['1', '1', '2', '2']],
    ['none', [], []],
  ])('%s', (_name, kinds, numbers) => {
    expect(markNumbers(kinds)).toEqual(numbers);
  });
});
