import { describe, expect, it } from 'vitest';
import { DIAGRAM_TEMPLATES, displayWidth, formatMarkdownTables, insertBlock, linePrefix, setHeading, tableTemplate, toggleInlineWrap, wrapMermaid } from './markdownTools';

/** A text with the selection marked: "[" and "]" around it, or "|" for a caret. */
function marked(text: string): { text: string; from: number; to: number } {
  const caret = text.indexOf('|');
  if (caret >= 0) return { text: text.replace('|', ''), from: caret, to: caret };
  const from = text.indexOf('[');
  const to = text.indexOf(']') - 1;
  return { text: text.replace('[', '').replace(']', ''), from, to };
}

function show({ text, from, to }: { text: string; from: number; to: number }): string {
  return from === to ? `${text.slice(0, from)}|${text.slice(from)}` : `${text.slice(0, from)}[${text.slice(from, to)}]${text.slice(to)}`;
}

describe('Markdown source tools', () => {
  it.each([
    ['bold around a word', 'a [word] b', '**', 'a **[word]** b'],
    ['white space stays outside', 'a[ word ]b', '**', 'a **[word]** b'],
    ['an empty selection', 'a | b', '**', 'a **|** b'],
    ['only white space', 'a[  ]b', '*', 'a*|*b'],
    ['bold off, markers selected', 'a [**word**] b', '**', 'a [word] b'],
    ['bold off, markers around', 'a **[word]** b', '**', 'a [word] b'],
    ['italic off around', 'a *[word]* b', '*', 'a [word] b'],
    ['italic inside bold is added, not taken off', 'a **[word]** b', '*', 'a ***[word]*** b'],
    ['italic off inside bold italic', 'a ***[word]*** b', '*', 'a **[word]** b'],
    ['strike-through off', '~~[gone]~~', '~~', '[gone]'],
    ['code on', 'call [f()] now', '`', 'call `[f()]` now'],
    ['code off', 'call `[f()]` now', '`', 'call [f()] now'],
  ])('wrap: %s', (_name, input, marker, output) => {
    const { text, from, to } = marked(input);
    expect(show(toggleInlineWrap(text, from, to, marker, marker))).toBe(output);
  });

  it.each([
    ['a heading on a paragraph', 'Ti|tle', 2, '## Ti|tle'],
    ['a heading replaced', '### Ti|tle', 2, '## Ti|tle'],
    ['a heading removed', '# Ti|tle\nnext', 0, 'Ti|tle\nnext'],
    ['only the selection’s first line', 'one\n[two\nthree]', 1, 'one\n# [two\nthree]'],
    ['a caret inside the marks', '##| Title', 0, '|Title'],
    ['a hash without a space is text', '#tag|', 1, '# #tag|'],
  ])('heading: %s', (_name, input, level, output) => {
    const { text, from, to } = marked(input);
    expect(show(setHeading(text, from, to, level))).toBe(output);
  });

  it.each([
    ['a bullet on the caret’s line', 'one\ntw|o', '- ', 'one\n- tw|o'],
    ['a task on the selection’s first line', '[a\nb]', '- [ ] ', '- [ ] [a\nb]'],
    ['a quote', 'x|', '> ', '> x|'],
  ])('prefix: %s', (_name, input, prefix, output) => {
    const { text, from, to } = marked(input);
    expect(show(linePrefix(text, from, to, prefix))).toBe(output);
  });

  it.each([
    ['a rule in the middle of a line stands apart from both halves', 'ab|cd', '---\n', undefined, 'ab\n\n---\n|\ncd'],
    ['under a paragraph line a rule gets a blank line, not a heading', 'ab\n|cd', '---\n', undefined, 'ab\n\n---\n|\ncd'],
    ['after a blank line nothing is added before', 'ab\n\n|', '[toc]\n', undefined, 'ab\n\n[toc]\n|'],
    ['a code block with the caret inside', '|', '```\n\n```\n', 4, '```\n|\n```\n'],
  ])('block: %s', (_name, input, block, offset, output) => {
    const { text, from } = marked(input);
    expect(show(insertBlock(text, from, block, offset))).toBe(output);
  });

  it('makes a table and diagram blocks', () => {
    expect(tableTemplate()).toBe('| Column 1 | Column 2 | Column 3 |\n| --- | --- | --- |\n| Cell | Cell | Cell |\n| Cell | Cell | Cell |\n');
    expect(tableTemplate(1, 2)).toBe('| Column 1 | Column 2 |\n| --- | --- |\n| Cell | Cell |\n');
    expect(DIAGRAM_TEMPLATES.map((template) => template.code.split('\n')[0])).toContain('pie title Document mix');
    expect(DIAGRAM_TEMPLATES).toHaveLength(17);
    expect(wrapMermaid()).toBe(`\`\`\`mermaid\n${DIAGRAM_TEMPLATES[0]!.code}\n\`\`\`\n`);
  });

  it.each([
    ['a single dash is no separator', '|a|b|\n|-|-|\n|1|2|', '|a|b|\n|-|-|\n|1|2|'],
    ['alignment rows kept', '|a|b|\n|---|:---:|\n|10|2|', '| a   | b     |\n| --- | :---: |\n| 10  | 2     |'],
    ['right and left alignment widen with the column', 'x\n| name | n |\n|:---|---:|\n| longer name | 1 |\ny', 'x\n| name        | n    |\n| :---------- | ---: |\n| longer name | 1    |\ny'],
    ['escaped pipes stay in their cell', '| a | b |\n|---|---|\n| x \\| y | z |', '| a      | b   |\n| ------ | --- |\n| x \\| y | z   |'],
    ['wide characters count twice', '| 名前 | a |\n|---|---|\n| x | b |', '| 名前 | a   |\n| ---- | --- |\n| x    | b   |'],
    ['missing cells are filled', '| a | b | c |\n|---|---|---|\n| 1 |', '| a   | b   | c   |\n| --- | --- | --- |\n| 1   |     |     |'],
    ['a table without a header row', '|---|---|\n| 1 | 2 |', '| --- | --- |\n| 1   | 2   |'],
    ['CRLF read as LF', '|a|\r\n|---|\r\n|1|', '| a   |\n| --- |\n| 1   |'],
  ])('tables: %s', (_name, input, output) => {
    expect(formatMarkdownTables(input)).toBe(output);
  });

  it('measures text as the screen shows it', () => {
    expect(displayWidth('abc')).toBe(3);
    expect(displayWidth('名前')).toBe(4);
    expect(displayWidth('e\u0301')).toBe(1);
    expect(displayWidth('😀')).toBe(2);
  });
});
