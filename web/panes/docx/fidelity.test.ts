import { describe, expect, it } from 'vitest';
import { compare, libraryLosses, lossLines, summarise, type Loss } from './fidelity';

const W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"';
const pkg = (parts: Record<string, string>) => summarise(new Map(Object.entries(parts).map(([name, text]) => [name, new TextEncoder().encode(text)])));
const body = (inner: string) => `<w:document ${W}><w:body>${inner}<w:sectPr><w:pgSz w:w="12240"/></w:sectPr></w:body></w:document>`;
const footer = (inner: string) => `<w:ftr ${W}>${inner}</w:ftr>`;
const field = '<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> PAGE </w:instrText></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>';

describe('what a package summary counts', () => {
  it('counts markers by kind and reads the text of side parts only', () => {
    const summary = pkg({
      'word/document.xml': body('<w:p><w:r><w:t>Hi</w:t></w:r><w:bookmarkStart w:id="0" w:name="a"/><w:r><w:drawing/></w:r></w:p><w:tbl/>'),
      'word/footer1.xml': footer(`<w:p><w:r><w:t xml:space="preserve">Page </w:t></w:r>${field}</w:p>`),
      'word/media/image1.png': '\u0089PNG',
    });
    expect(summary['word/document.xml']).toEqual({ size: expect.any(Number), counts: { bookmarks: 1, 'pictures and drawings': 1, tables: 1, 'section settings': 1 } });
    expect(summary['word/footer1.xml']!.text).toBe('Page ');
    expect(summary['word/footer1.xml']!.counts).toEqual({ fields: 1 });
    expect(summary['word/media/image1.png']).toEqual({ size: 5 });
  });

  it('does not take a longer tag for a shorter one', () => {
    expect(pkg({ 'word/document.xml': body('<w:tblPr/><w:tblGrid/><w:pictureX/>') })['word/document.xml']!.counts).toEqual({ 'section settings': 1 });
  });

  it('counts section settings only where they hold something', () => {
    const counts = (inner: string) => pkg({ 'word/document.xml': `<w:document ${W}><w:body>${inner}</w:body></w:document>` })['word/document.xml']!.counts;
    expect(counts('<w:sectPr />')).toEqual({});
    expect(counts('<w:sectPr w:rsidR="1"><w:pgSz w:w="12240"/></w:sectPr>')).toEqual({ 'section settings': 1 });
  });
});

describe('comparing what was read with what would be written', () => {
  const original = pkg({
    'word/document.xml': body(`<w:p><w:r><w:t>Text</w:t></w:r><w:r><w:commentReference w:id="0"/></w:r></w:p>`),
    'word/footer1.xml': footer(`<w:p>${field}</w:p>`),
    'word/comments.xml': `<w:comments ${W}><w:comment><w:p><w:r><w:t>Check</w:t></w:r></w:p></w:comment></w:comments>`,
    'customXml/item1.xml': '<x/>',
  });

  it.each<[string, Record<string, string>, Loss[]]>([
    [
      'an identical package loses nothing',
      {
        'word/document.xml': body(`<w:p><w:r><w:t>Text</w:t></w:r><w:r><w:commentReference w:id="0"/></w:r></w:p>`),
        'word/footer1.xml': footer(`<w:p>${field}</w:p>`),
        'word/comments.xml': `<w:comments ${W}><w:comment><w:p><w:r><w:t>Check</w:t></w:r></w:p></w:comment></w:comments>`,
        'customXml/item1.xml': '<x/>',
        'word/commentsExtended.xml': '<new/>',
      },
      [],
    ],
    [
      'a part left out, an anchor and a field dropped, a comment reworded',
      {
        'word/document.xml': body('<w:p><w:r><w:t>Text changed by the user</w:t></w:r></w:p>'),
        'word/footer1.xml': footer('<w:p><w:r><w:t>1</w:t></w:r></w:p>'),
        'word/comments.xml': `<w:comments ${W}><w:comment><w:p><w:r><w:t>Checked</w:t></w:r></w:p></w:comment></w:comments>`,
      },
      [
        { part: 'word/document.xml', kind: 'count', label: 'comment anchors', before: 1, after: 0 },
        { part: 'word/footer1.xml', kind: 'count', label: 'fields', before: 1, after: 0 },
        { part: 'word/footer1.xml', kind: 'text' },
        { part: 'word/comments.xml', kind: 'text' },
        { part: 'customXml/item1.xml', kind: 'part' },
      ],
    ],
  ])('%s', (_name, written, expected) => {
    expect(compare(original, pkg(written))).toEqual(expected);
  });
});

describe('telling the library’s losses from the user’s edits', () => {
  const anchor: Loss = { part: 'word/document.xml', kind: 'count', label: 'comment anchors', before: 1, after: 0 };
  const table: Loss = { part: 'word/document.xml', kind: 'count', label: 'tables', before: 2, after: 1 };
  const footerText: Loss = { part: 'word/footer1.xml', kind: 'text' };
  const gone: Loss = { part: 'customXml/item1.xml', kind: 'part' };

  it.each<[string, Loss[], Loss[], Loss[]]>([
    ['a deleted table the library would have kept is the user’s edit', [table], [anchor], []],
    ['an anchor the library drops anyway is its loss', [anchor, table], [{ ...anchor }], [anchor]],
    ['a part left out is always a loss', [gone], [], [gone]],
    ['edited footer text is the user’s when the library keeps it untouched', [footerText], [anchor], []],
    ['footer text the library changes untouched is its loss', [footerText], [footerText], [footerText]],
  ])('%s', (_name, actual, unaided, expected) => {
    expect(libraryLosses(actual, unaided)).toEqual(expected);
  });

  it('describes each loss in a line', () => {
    expect(lossLines([anchor, footerText, gone])).toEqual([
      '1 of 1 comment anchors in the document body would be lost',
      'the text of a footer would change',
      'customXml/item1.xml would be left out',
    ]);
  });
});
