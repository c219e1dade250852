import { Schema, type Node } from 'prosemirror-model';
import { EditorState } from 'prosemirror-state';
import { describe, expect, it } from 'vitest';
import { findMatches } from '../../shell/services';
import { findRanges, keptIndex, replaceEvery, replaceOne, textBlocks } from './find';

const schema = new Schema({
  nodes: {
    doc: { content: 'block+' },
    paragraph: { group: 'block', content: 'inline*' },
    table: { group: 'block', content: 'paragraph+' },
    image: { group: 'inline', inline: true },
    text: { group: 'inline' },
  },
  marks: { bold: {}, italic: {} },
});
const bold = schema.marks.bold!.create();
const t = (text: string, ...marks: ReturnType<typeof schema.mark>[]) => schema.text(text, marks);
const p = (...content: Node[]) => schema.node('paragraph', null, content);
const doc = (...blocks: Node[]) => schema.node('doc', null, blocks);
const plain = { matchCase: false, wholeWord: false };

/** The text of each range, read back from the document. */
const texts = (node: Node, ranges: { from: number; to: number }[]) => ranges.map((r) => node.textBetween(r.from, r.to, '|', '[obj]'));

describe('the text map', () => {
  it('maps every character of a block to its position, across marks and inline objects', () => {
    const d = doc(p(t('ab'), t('cd', bold), schema.node('image'), t('ef')));
    const [block] = textBlocks(d);
    expect(block!.text).toBe('abcdef');
    // Positions: the paragraph opens at 0, its text at 1; the image takes one position.
    expect(block!.positions).toEqual([1, 2, 3, 4, 6, 7]);
  });

  it('keeps the blocks apart, in document order, skipping empty ones', () => {
    const d = doc(p(t('one')), p(), schema.node('table', null, [p(t('two')), p(t('three'))]));
    expect(textBlocks(d).map((b) => b.text)).toEqual(['one', 'two', 'three']);
  });

  it('is read once per document version', () => {
    const d = doc(p(t('same')));
    expect(textBlocks(d)).toBe(textBlocks(d));
  });
});

describe('matches', () => {
  it.each([
    ['case-insensitive across marks', doc(p(t('The '), t('Plan', bold), t(' and the plan'))), 'plan', plain, ['Plan', 'plan']],
    ['match case', doc(p(t('The Plan and the plan'))), 'plan', { matchCase: true, wholeWord: false }, ['plan']],
    ['whole word', doc(p(t('cat concat cat_1 cat.'))), 'cat', { matchCase: false, wholeWord: true }, ['cat', 'cat']],
    ['never across two blocks', doc(p(t('end of one')), p(t('one more'))), 'one one', plain, []],
    ['an inline object inside a match is covered', doc(p(t('on time'), schema.node('image'), t('. Done'))), 'time.', plain, ['time[obj].']],
    ['an empty query finds nothing', doc(p(t('text'))), '', plain, []],
  ])('%s', (_name, d, query, options, expected) => {
    expect(texts(d, findRanges(d, query, options, findMatches))).toEqual(expected);
  });
});

describe('replacing', () => {
  const state = (d: Node) => EditorState.create({ schema, doc: d });

  it('keeps the bold formatting when the match starts inside bold text', () => {
    const s = state(doc(p(t('see the '), t('warehouse', bold), t(' now'))));
    const [range] = findRanges(s.doc, 'warehouse', plain, findMatches);
    const next = s.apply(replaceOne(s, range!, 'depot'));
    const para = next.doc.firstChild!;
    expect(para.textContent).toBe('see the depot now');
    const replaced = para.child(1);
    expect(replaced.text).toBe('depot');
    expect(replaced.marks.map((m) => m.type.name)).toEqual(['bold']);
    expect(para.child(0).marks).toEqual([]);
  });

  it('takes the marks of the first character when a match straddles formatting', () => {
    const s = state(doc(p(t('plain'), t('bold', bold))));
    const [range] = findRanges(s.doc, 'inbo', plain, findMatches);
    const para = s.apply(replaceOne(s, range!, 'X')).doc.firstChild!;
    expect(para.textContent).toBe('plaXld');
    expect(para.child(0).text).toBe('plaX');
    expect(para.child(0).marks).toEqual([]);
  });

  it('deletes the match for an empty replacement', () => {
    const s = state(doc(p(t('keep this word here'))));
    const [range] = findRanges(s.doc, ' word', plain, findMatches);
    expect(s.apply(replaceOne(s, range!, '')).doc.textContent).toBe('keep this here');
  });

  it('replaces every match in one transaction, each with its own marks', () => {
    const s = state(doc(p(t('plan '), t('plan', bold)), p(t('the plan'))));
    const ranges = findRanges(s.doc, 'plan', plain, findMatches);
    const tr = replaceEvery(s, ranges, 'roadmap');
    expect(tr.steps).toHaveLength(3);
    const next = s.apply(tr);
    expect(next.doc.textBetween(0, next.doc.content.size, '|')).toBe('roadmap roadmap|the roadmap');
    expect(next.doc.firstChild!.lastChild!.marks.map((m) => m.type.name)).toEqual(['bold']);
    expect(findRanges(next.doc, 'plan', plain, findMatches)).toEqual([]);
  });

  it.each([
    [2, 5, 2],
    [4, 4, 3],
    [0, 0, -1],
    [3, 1, 0],
  ])('active %s with %s matches left becomes %s', (active, count, expected) => {
    expect(keptIndex(active, count)).toBe(expected);
  });
});
