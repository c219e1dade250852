// Measured on real files: the library's own reading of each fixture, written
// straight back as a full rewrite, against the fixture. What it drops here is
// what the pane warns about before the first save over such a file; when the
// library changes, this table says how.
import { describe, expect, it, vi } from 'vitest';
import { lossCheck, writtenBack } from './check';
import { compare, summarise } from './fidelity';
import { fixture } from './testFixtures';
import { unzip } from './unzip';

const summary = async (bytes: Uint8Array) => summarise(await unzip(bytes));

describe('what writing a Word file back keeps', () => {
  it.each([
    // LibreOffice: header, footer with a page field, footnote, comment on a range, link, table, picture, bookmark, list.
    ['report.docx', []],
    // LibreOffice: a comment on a single point, date and author fields, a tracked insertion, a text box.
    [
      'extras.docx',
      [
        'word/document.xml: pictures and drawings',
        'word/document.xml: text boxes',
        'word/document.xml: shapes and alternative content',
        'word/document.xml: comment anchors',
      ],
    ],
    // pandoc: heading bookmark, table, picture, footnotes.
    ['notes.docx', ['word/document.xml: bookmarks']],
    ['chinese.docx', ['word/document.xml: bookmarks']],
    // pandoc: table of contents (a content control), equation, code, quotation, definition list, footnotes.
    ['rich.docx', ['word/document.xml: bookmarks']],
  ] as [string, string[]][])('%s: every part stays; only %j is dropped', async (name, dropped) => {
    const original = fixture(name);
    const before = await summary(original);
    const after = await summary(await writtenBack(original));
    expect(Object.keys(before).filter((part) => !(part in after))).toEqual([]);
    const lost = compare(before, after).map((loss) => `${loss.part}: ${loss.kind === 'count' ? loss.label : loss.kind}`);
    expect(lost).toEqual(dropped);
  }, 30000);

  it('questions a write that makes the library’s drops, not one that keeps the file as it was', async () => {
    const original = fixture('extras.docx');
    const check = lossCheck(original);
    expect(await check(original)).toEqual([]);
    expect(await check(await writtenBack(original))).toEqual([
      '1 of 2 pictures and drawings in the document body would be lost',
      '2 of 2 text boxes in the document body would be lost',
      '1 of 1 shapes and alternative content in the document body would be lost',
      '1 of 1 comment anchors in the document body would be lost',
    ]);
  }, 30000);

  it('checks a document restored as rewritten bytes against the file on disk', async () => {
    const original = fixture('extras.docx');
    const restored = await writtenBack(original);
    // Against the restored bytes alone, nothing seems lost.
    expect(await lossCheck(restored)(restored)).toEqual([]);
    const onDisk = vi.fn(async () => original);
    const check = lossCheck(onDisk);
    expect(await check(restored)).toHaveLength(4);
    expect(await check(restored)).toHaveLength(4);
    expect(onDisk).toHaveBeenCalledTimes(1);
  }, 30000);
});
