// On real files: the library's full rewrite of a LibreOffice and a pandoc
// file leaves their footnote marks bare; the mended package has them as they
// were, and every other part exactly as the library wrote it.
import { parseDocx } from '@eigenpal/docx-editor-core/docx';
import { toProseDoc } from '@eigenpal/docx-editor-core/prosemirror/conversion';
import { EditorState } from 'prosemirror-state';
import { describe, expect, it } from 'vitest';
import { writtenBack } from './check';
import { renumberMarks } from './renumber';
import { mendPackage } from './repair';
import { fixture } from './testFixtures';
import { unzip } from './unzip';

const markRuns = (xml: string) => [...xml.matchAll(/<w:r>(?:(?!<\/w:r>).)*?<w:footnoteReference w:id="\d+"\s*\/><\/w:r>/g)].map((m) => m[0]);
const body = async (bytes: Uint8Array) => new TextDecoder().decode((await unzip(bytes)).get('word/document.xml'));

describe('mending what the library writes', () => {
  it.each([
    ['report.docx', ['<w:r><w:rPr><w:rStyle w:val="FootnoteAnchor"/></w:rPr><w:footnoteReference w:id="2"/></w:r>']],
    [
      'notes.docx',
      [
        '<w:r><w:rPr><w:rStyle w:val="FootnoteReference" /></w:rPr><w:footnoteReference w:id="20"/></w:r>',
        '<w:r><w:rPr><w:rStyle w:val="FootnoteReference" /></w:rPr><w:footnoteReference w:id="24"/></w:r>',
      ],
    ],
  ])('%s: the footnote marks keep their character style', async (name, runs) => {
    const original = fixture(name);
    const written = await writtenBack(original);
    expect(markRuns(await body(written)).every((run) => !run.includes('rPr'))).toBe(true);
    const mended = await mendPackage(original, written);
    expect(markRuns(await body(mended))).toEqual(runs);
    const [before, after] = [await unzip(written), await unzip(mended)];
    expect([...after.keys()]).toEqual([...before.keys()]);
    for (const [part, bytes] of before) if (part !== 'word/document.xml') expect(after.get(part), part).toEqual(bytes);
  }, 30000);

  it('leaves a package with nothing to mend as it is', async () => {
    const original = fixture('report.docx');
    expect(await mendPackage(original, original)).toBe(original);
  });
});

describe('the numbers note marks show', () => {
  it.each([
    // LibreOffice numbers its first footnote 2, pandoc its two 20 and 24: they show 1 and 2.
    ['report.docx', ['2'], ['1']],
    ['notes.docx', ['20', '24'], ['1', '2']],
  ])('%s: ids %j show as %j', async (name, ids, numbers) => {
    const doc = await parseDocx(fixture(name).slice(), { preloadFonts: false });
    const state = EditorState.create({ doc: toProseDoc(doc, { styles: doc.package.styles }) });
    const shown = (s: EditorState) => {
      const texts: string[] = [];
      s.doc.descendants((node) => {
        if (node.isText && node.marks.some((m) => m.type.name === 'footnoteRef')) texts.push(node.text!);
      });
      return texts;
    };
    expect(shown(state)).toEqual(ids);
    const tr = renumberMarks(state, state.tr)!;
    const next = state.apply(tr);
    expect(shown(next)).toEqual(numbers);
    expect(renumberMarks(next, next.tr)).toBeNull();
  }, 30000);
});
