import { tests as commonmarkExamples } from 'commonmark-spec';
import type { Node as PMNode } from 'prosemirror-model';
import { describe, expect, it } from 'vitest';
import { buildDocument, ProgressiveBuild, rebuildDocument } from './build';
import { schema } from './schema';
import { writeDocument } from './write';

/** A deterministic document with every kind of block, including ones that span blank lines. */
function sample(sections: number): string {
  const parts: string[] = ['---\ntitle: Sample\n---\n'];
  for (let i = 0; i < sections; i += 1) {
    parts.push(
      `# Part ${i}`,
      `Text of part ${i} with **bold**, *emphasis*, \`code\` and a [link](https://example.org/${i}).\nA second line.`,
      'Setext heading\n--------------',
      '- one\n- two\n\n- loose three\n\n  with a second paragraph\n- four',
      '1. first\n2. second\n\n   indented continuation',
      '```js\nconst a = 1;\n\n\nconst b = 2;\n```',
      '<!-- a comment\n\nthat spans\n\nblank lines -->',
      '$$\nx^2\n\ny^2\n$$',
      '| a | b |\n|---|---|\n| 1 | 2 |',
      '> quoted\n>\n> - item\n\n> another quote',
      '    indented code\n\n    more code',
      '- [ ] task\n- [x] done',
      `Paragraph ${i} ends here.\n`,
    );
  }
  return parts.join('\n\n');
}

/** The blocks as their source spans and kinds. */
function projection(doc: PMNode): string[] {
  const out: string[] = [];
  doc.forEach((block) => out.push(`${block.type.name}:${block.attrs.mdastType ?? ''}:${JSON.stringify(block.attrs.prefix)}:${block.attrs.rawSource}`));
  return out;
}

function random(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state / 2147483648;
  };
}

describe('building in pieces', () => {
  const text = sample(6);

  it('gives the same document whatever the size of the pieces', () => {
    const whole = buildDocument(text, Infinity);
    for (const size of [1, 40, 300, 2000]) expect(buildDocument(text, size).eq(whole), `pieces of ${size}`).toBe(true);
  }, 60_000);

  it('finds the same blocks in all CommonMark examples strung together', () => {
    const joined = commonmarkExamples.map((example) => example.markdown).join('\n\n');
    const whole = buildDocument(joined, Infinity);
    expect(writeDocument(whole)).toBe(joined);
    for (const size of [200, 5000]) {
      const pieces = buildDocument(joined, size);
      expect(writeDocument(pieces)).toBe(joined);
      // Reference links resolve only within a piece, so a paragraph may be editable in one and
      // raw in the other; where the blocks start and end never differs.
      expect(projection(pieces).map((line) => line.replace(/^(paragraph|raw_block):(paragraph)?:/, 'p:'))).toEqual(
        projection(whole).map((line) => line.replace(/^(paragraph|raw_block):(paragraph)?:/, 'p:')),
      );
    }
  }, 120_000);

  it('shows a long text a piece at a time, writing back all of it at every step', () => {
    const build = new ProgressiveBuild(text);
    let doc = build.first(500);
    expect(writeDocument(doc)).toBe(text);
    expect(doc.childCount).toBeLessThan(buildDocument(text).childCount);
    for (let step = build.next(500); step; step = build.next(500)) {
      if (step.kind === 'replace') throw new Error('the build fell back to one block');
      doc = schema.nodes.doc.create({ trailing: step.trailing }, doc.content.append(schema.nodes.doc.create(null, step.blocks).content));
      expect(writeDocument(doc)).toBe(text);
    }
    expect(doc.eq(buildDocument(text))).toBe(true);
  });
});

describe('rebuilding after a change', () => {
  const text = sample(5);
  const edits: [string, (text: string, at: number) => string][] = [
    ['a typed letter', (t, at) => `${t.slice(0, at)}x${t.slice(at)}`],
    ['a new line', (t, at) => `${t.slice(0, at)}\n${t.slice(at)}`],
    ['a deleted stretch', (t, at) => t.slice(0, at) + t.slice(at + 17)],
    ['an opened fence', (t, at) => `${t.slice(0, at)}\n\n\`\`\`\n${t.slice(at)}`],
    ['an underline', (t, at) => `${t.slice(0, at)}\n===\n${t.slice(at)}`],
    ['a new heading', (t, at) => `${t.slice(0, at)}\n\n## New\n\n${t.slice(at)}`],
  ];

  it.each(edits)('after %s, anywhere, gives the blocks of a fresh build', (_name, edit) => {
    const next = random(7);
    const old = buildDocument(text, 300);
    for (let round = 0; round < 25; round += 1) {
      const changed = edit(text, Math.floor(next() * text.length));
      const rebuilt = rebuildDocument(old, text, changed, 300);
      expect(writeDocument(rebuilt)).toBe(changed);
      expect(projection(rebuilt)).toEqual(projection(buildDocument(changed, 300)));
      expect(rebuilt.eq(buildDocument(changed, 300))).toBe(true);
    }
  }, 120_000);

  it('keeps the very blocks before and after a change inside one line', () => {
    const old = buildDocument(text, 300);
    const at = text.indexOf('Text of part 2') + 4;
    const rebuilt = rebuildDocument(old, text, `${text.slice(0, at)}!${text.slice(at)}`, 300);
    const fresh: number[] = [];
    rebuilt.forEach((block, _pos, index) => {
      if (block !== old.child(index)) fresh.push(index);
    });
    // The changed paragraph, and the block before it, which the changed line could have continued.
    const changed = old.content.content.findIndex((block) => block.textContent.startsWith('Text of part 2'));
    expect(fresh).toEqual([changed - 1, changed]);
  });
});
