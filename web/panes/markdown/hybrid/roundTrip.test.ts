import { tests as commonmarkExamples } from 'commonmark-spec';
import type { Node as PMNode } from 'prosemirror-model';
import { EditorState } from 'prosemirror-state';
import { describe, expect, it } from 'vitest';
import { buildDocument } from './build';
import { escapeText, regenerate, writeDocument } from './write';

// The examples write a tab as "→".
const examples = commonmarkExamples.map((example) => ({
  ...example,
  markdown: example.markdown.replace(/→/g, '\t'),
}));

/** The offset in the text where each top-level block's source starts, and the block. */
function blocksWithOffsets(doc: PMNode): { block: PMNode; start: number; pos: number }[] {
  const out: { block: PMNode; start: number; pos: number }[] = [];
  let offset = 0;
  doc.forEach((block, pos) => {
    offset += (block.attrs.prefix as string).length;
    out.push({ block, start: offset, pos });
    offset += (block.attrs.rawSource as string).length;
  });
  return out;
}

/** Replaces the first word of the first editable paragraph; answers the new text and the paragraph's source range. */
function editFirstParagraph(text: string): { written: string; start: number; end: number } | null {
  const doc = buildDocument(text);
  const target = blocksWithOffsets(doc).find(({ block }) => block.type.name === 'paragraph' && /[A-Za-z]{2,}/.test(block.textContent));
  if (!target) return null;
  const word = /[A-Za-z]{2,}/.exec(target.block.textContent)!;
  // The first text position inside the paragraph is pos + 1; the word's offset counts text only.
  let from = -1;
  let seen = 0;
  target.block.forEach((child, offset) => {
    const length = child.text?.length ?? 0;
    if (from < 0 && word.index < seen + length) from = target.pos + 1 + offset + (word.index - seen);
    seen += length;
  });
  const state = EditorState.create({ doc });
  const next = state.apply(state.tr.insertText('Zebra', from, from + word[0].length));
  return { written: writeDocument(next.doc), start: target.start, end: target.start + (target.block.attrs.rawSource as string).length };
}

/** A block as its kinds, texts and marks, without the source it was read from. */
function shape(node: PMNode): string {
  const { attrs: _attrs, ...json } = node.toJSON() as { attrs?: unknown };
  const keep = ({ level, start }: Record<string, unknown>) => ({ level, start });
  return JSON.stringify(json, (key, value) => (key === 'attrs' && value && typeof value === 'object' && !('href' in value) ? keep(value as Record<string, unknown>) : value)) + JSON.stringify(keep(node.attrs));
}

describe('round trip', () => {
  it('writes every CommonMark example back byte for byte', () => {
    const changed = examples.filter((example) => writeDocument(buildDocument(example.markdown)) !== example.markdown);
    expect(changed.map((example) => example.number)).toEqual([]);
    expect(examples.length).toBeGreaterThan(600);
  }, 120_000);

  it('keeps line endings, a byte-order mark, trailing text and odd spacing', () => {
    for (const text of ['\uFEFF# Title\n\nBody\n', 'a\r\n\r\n  b\r\n', '\n\n\n', '', '   ', 'x\n\n\n\n', '\t- item\n\n\n  text  ']) {
      expect(writeDocument(buildDocument(text))).toBe(text);
    }
  });

  it('changes only the edited paragraph of every CommonMark example that has one', () => {
    let edited = 0;
    for (const example of examples) {
      const result = editFirstParagraph(example.markdown);
      if (!result) continue;
      edited += 1;
      const { written, start, end } = result;
      const tail = example.markdown.length - end;
      expect(written.slice(0, start), `example ${example.number}`).toBe(example.markdown.slice(0, start));
      expect(written.slice(written.length - tail), `example ${example.number}`).toBe(example.markdown.slice(end));
      expect(written.slice(start, written.length - tail), `example ${example.number}`).toContain('Zebra');
    }
    expect(edited).toBeGreaterThan(150);
  }, 120_000);

  it('regenerates every editable block of the CommonMark examples as Markdown that reads back the same', () => {
    const differ: string[] = [];
    let checked = 0;
    for (const example of examples) {
      buildDocument(example.markdown).forEach((block) => {
        if (block.type.name === 'raw_block') return;
        checked += 1;
        const again = buildDocument(regenerate(block));
        if (again.childCount !== 1 || shape(again.firstChild!) !== shape(block)) {
          differ.push(`${example.number}: ${JSON.stringify(regenerate(block))}`);
        }
      });
    }
    expect(differ).toEqual([]);
    expect(checked).toBeGreaterThan(300);
  }, 120_000);

  it.each([
    ['emphasis characters', 'a *b* _c_ `d` [e] ~f~ \\g', 'a \\*b\\* \\_c\\_ \\`d\\` \\[e\\] \\~f\\~ \\\\g'],
    ['an underscore inside a word', 'snake_case_name', 'snake_case_name'],
    ['HTML and entities', 'x <b> & &amp; < 3', 'x \\<b> & \\&amp; < 3'],
    ['line starts', '# a\n> b\n- c\n+ d\n12. e\n3) f\n===\n---', '\\# a\n\\> b\n\\- c\n\\+ d\n12\\. e\n3\\) f\n\\===\n\\---'],
    ['the same mid-line', 'x # a > b - c 1. d', 'x # a > b - c 1. d'],
  ])('escapes %s in edited text', (_name, text, written) => {
    expect(escapeText(text, true)).toBe(written);
  });

  it('changes one word of a document and nothing else', () => {
    const text = '# Notes\n\nFirst  paragraph with __bold__ and "quotes" -- here.\n\nSecond paragraph stays __as is__ -- "untouched".\n\n| a | b |\n|---|---|\n| 1 | 2 |\n';
    const result = editFirstParagraph(text)!;
    expect(result.written).toBe(
      '# Notes\n\nZebra  paragraph with **bold** and “quotes” — here.\n\nSecond paragraph stays __as is__ -- "untouched".\n\n| a | b |\n|---|---|\n| 1 | 2 |\n',
    );
  });
});

describe('blocks', () => {
  const kinds = (text: string) => {
    const out: string[] = [];
    buildDocument(text).forEach((block) => out.push(block.type.name === 'raw_block' ? `raw:${block.attrs.mdastType}` : block.type.name));
    return out;
  };

  it.each([
    ['an ATX heading', '## Title', ['heading']],
    ['a setext heading', 'Title\n=====', ['raw:heading']],
    ['a paragraph with inline HTML', 'a <b>x</b> b', ['raw:paragraph']],
    ['a paragraph with an image', 'see ![alt](a.png)', ['raw:paragraph']],
    ['a paragraph with math', 'so $x^2$ holds', ['raw:paragraph']],
    ['a paragraph with a reference link', '[a][b]\n\n[b]: /url', ['raw:paragraph', 'raw:definition']],
    ['an HTML block', '<div>\nx\n</div>', ['raw:html']],
    ['a task list', '- [ ] buy milk\n- [x] done', ['raw:list']],
    ['a plain list', '- one\n- two\n\n1. a\n2. b', ['bullet_list', 'ordered_list']],
    ['a list item that starts with code', '- ```\n  x\n  ```', ['raw:list']],
    ['a table', '| a |\n|---|\n| 1 |', ['raw:table']],
    ['fenced code', '```js\nx\n```', ['raw:code']],
    ['display math', '$$\nx\n$$', ['raw:math']],
    ['a callout', '> [!WARNING] Careful\n> body', ['raw:blockquote']],
    ['a plain quote', '> just a quote\n>\n> - with a list', ['blockquote']],
    ['a quote holding code', '> ```\n> x\n> ```', ['raw:blockquote']],
    ['front matter', '---\ntitle: x\n---\n\ntext', ['raw:yaml', 'paragraph']],
    ['a thematic break', '***', ['raw:thematicBreak']],
    ['a footnote definition', 'a[^1]\n\n[^1]: note', ['raw:paragraph', 'raw:footnoteDefinition']],
    ['the table of contents marker', '[TOC]\n\n[toc]', ['raw:toc', 'raw:toc']],
  ])('%s', (_name, text, expected) => {
    expect(kinds(text)).toEqual(expected);
  });

  it('records where each raw block starts', () => {
    const lines: number[] = [];
    buildDocument('# A\n\n```\nx\n```\n\ntext\n\n| a |\n|---|\n').forEach((block) => {
      if (block.type.name === 'raw_block') lines.push(block.attrs.sourceLine);
    });
    expect(lines).toEqual([3, 9]);
  });

  it('holds an empty text as one empty paragraph', () => {
    const doc = buildDocument('');
    expect(doc.childCount).toBe(1);
    expect(doc.firstChild!.type.name).toBe('paragraph');
  });
});
