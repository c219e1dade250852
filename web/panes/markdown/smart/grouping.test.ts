import { describe, expect, it } from 'vitest';
import { parseMarkdown } from '../parser';
import { cellNumber } from './richTable';
import { groupNodes } from './grouping';
import type { Group, SmartHit } from './types';

const groups = (text: string): Group[] => groupNodes(parseMarkdown(text).children);

/** The groups as short labels: "plain:<node types>" or "<kind>". */
const shape = (text: string) => groups(text).map((group) => (group.kind === 'plain' ? `plain:${group.nodes.map((node) => node.type).join(',')}` : group.hit.kind));

const hit = (text: string): SmartHit => {
  const semantic = groups(text).find((group) => group.kind === 'semantic');
  if (!semantic || semantic.kind !== 'semantic') throw new Error(`no smart block in ${text}`);
  return semantic.hit;
};

describe('smart-block grouping', () => {
  it.each([
    ['a table with one data row stays a table', '| a | b |\n|---|---|\n| 1 | 2 |', ['plain:table']],
    ['a table with two data rows sorts', '| a | b |\n|---|---|\n| 1 | x |\n| 2 | y |', ['richTable']],
    ['a callout', '> [!WARNING] Careful\n> body', ['callout']],
    ['a lower-case marker stays a quote', '> [!warning]\n> body', ['plain:blockquote']],
    ['front matter', '---\ntitle: "Hello"\n---', ['frontmatter']],
    ['front matter without fields', '---\n# nothing\n---', ['plain:yaml']],
    ['three imperative steps', '1. Open the file\n2. Click Save\n3. Close it', ['stepper']],
    ['two steps, one imperative', '1. Open the file\n2. The end', ['plain:list']],
    ['a hint forces the next block only', '<!-- tessel: stepper -->\n\n1. a\n2. b\n\ntext\n\n1. c\n2. d', ['stepper', 'plain:paragraph,list']],
    ['a hint names its kind in any case', '<!--   Tessel:RICHTABLE  -->\n\n| a |\n|---|\n| 1 |', ['richTable']],
    ['questions under headings', '## Q: Why?\n\nBecause.\n\n## Q. How?\n\nLike this.\n\n# Next', ['faq', 'plain:heading']],
    ['a single question', '## Q: Why?\n\nBecause.', ['plain:heading,paragraph']],
    ['pros and cons', '## Pros\n\n- fast\n\n## Cons\n\n- big', ['comparison']],
    ['two lists under headings of different depths', '## One\n\n- a\n\n### Two\n\n- b', ['plain:heading,list,heading,list']],
  ])('%s', (_name, text, expected) => {
    expect(shape(text)).toEqual(expected);
  });

  it('finds the title, body and type of a callout', () => {
    const callout = hit('> [!WARNING] Careful\n> body\n>\n> more');
    expect(callout.kind).toBe('callout');
    if (callout.kind !== 'callout') return;
    expect(callout.data.type).toBe('WARNING');
    expect(callout.data.title).toBe('Careful');
    expect(callout.data.body.map((node) => node.type)).toEqual(['paragraph', 'paragraph']);
  });

  it('reads front matter values without their quotes', () => {
    const card = hit("---\ntitle: \"Hello\"\nauthor : 'Ann'\nempty:\n---");
    expect(card.kind === 'frontmatter' && card.data.fields).toEqual([
      { key: 'title', value: 'Hello' },
      { key: 'author', value: 'Ann' },
    ]);
  });

  it('weighs steps by title, verbs and count', () => {
    expect(hit('1. Open the file\n2. Click Save\n3. Close it').confidence).toBeCloseTo(0.7);
    // 0.2 + 0.45 + 0.4, capped.
    expect(hit('## How to ship\n\n1. Build it\n2. Ship it').confidence).toBe(0.95);
    // 0.2 + 0.12 + 0.4 + 0.1: a title that is no how-to counts a little.
    expect(hit('## Morning\n\n1. Wake up\n2. Make tea\n3. Read news').confidence).toBeCloseTo(0.82);
  });

  it('marks numeric columns; money and percentages count', () => {
    const table = hit('| item | cost | share |\n|---|--:|---|\n| a | $1,200 | 15% |\n| b | 30 | n/a |');
    expect(table.kind === 'richTable' && table.data).toMatchObject({ numericColumns: [false, true, false], align: [null, 'right', null] });
    expect(table.confidence).toBe(0.85);
    expect([cellNumber('$1,200'), cellNumber('15%'), cellNumber('1.5e3'), cellNumber('12abc'), cellNumber('')]).toEqual([1200, 15, 1500, null, null]);
  });

  it('answers each question with the nodes up to the next one', () => {
    const faq = hit('## Q: One?\n\nA1\n\n### detail\n\n## Q) Two?\n\nA2');
    expect(faq.kind === 'faq' && faq.data.items.map((item) => [item.question, item.answer.map((node) => node.type)])).toEqual([
      ['One?', ['paragraph', 'heading']],
      ['Two?', ['paragraph']],
    ]);
  });

  it('tells a pro-and-con comparison from a neutral one', () => {
    const tones = ['## Advantages\n\n- a\n\n## Risks\n\n- b', '## Ours\n\n- a\n\n## Theirs\n\n- b'].map((text) => groups(text)[0]);
    expect(tones.map((group) => (group.kind === 'semantic' ? group.hit : group.kind))).toEqual([expect.objectContaining({ kind: 'comparison', confidence: 0.85 }), 'plain']);
  });
});
