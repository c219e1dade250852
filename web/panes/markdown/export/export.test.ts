import { describe, expect, it } from 'vitest';
import { markdownToHtml, markdownToHtmlFragment, markdownToPlainText } from './export';

describe('Markdown export', () => {
  it('writes a whole page around the fragment, the title escaped', () => {
    const page = markdownToHtml('# Hi\n', '<b>&"x"');
    const lines = page.split('\n');
    expect(lines.slice(0, 5)).toEqual(['<!doctype html>', '<html lang="en">', '<head>', '<meta charset="utf-8">', '<meta name="viewport" content="width=device-width, initial-scale=1">']);
    expect(lines[5]).toBe('<title>&lt;b&gt;&amp;&quot;x&quot;</title>');
    expect(page).toContain('<style>:root { color-scheme: light dark; }');
    expect(page.endsWith('<body>\n<h1>Hi</h1>\n</body>\n</html>\n')).toBe(true);
    expect(markdownToHtml('x')).toContain('<title>Document</title>');
  });

  it.each([
    ['raw HTML is left out', 'a <b>bold</b> word\n\n<div>block</div>\n', '<p>a bold word</p>'],
    ['front matter is left out', '---\ntitle: x\n---\n\ntext\n', '<p>text</p>'],
    ['tables and task lists', '| a |\n|---|\n| 1 |\n\n- [x] done\n', '<table>'],
    ['smart punctuation', '"quoted" -- dash\n', '<p>“quoted” — dash</p>'],
    ['math as marked code', '$$\nx^2\n$$\n', 'class="language-math math-display"'],
    ['a script is text', '```html\n<script>alert(1)</script>\n```\n', '&#x3C;script>'],
  ])('%s', (_name, text, expected) => {
    const html = markdownToHtmlFragment(text);
    expect(html).toContain(expected);
    expect(html).not.toMatch(/<(b|div|script)>/);
  });

  it.each([
    ['a paragraph, code and a list as three blocks', 'Some *text*.\n\n```js\nconst a = 1;\n  indented();\n```\n\n- one\n- two\n', 'Some text.\n\nconst a = 1;\n  indented();\n\none\ntwo\n'],
    ['quotes and tables line by line', '> first\n>\n> second\n\n| a | b |\n|---|---|\n| 1 | 2 |\n', 'first\nsecond\n\na\tb\n1\t2\n'],
    ['front matter and raw HTML dropped', '---\ntitle: x\n---\n\n<div>x</div>\n\nBody\n', 'Body\n'],
    ['an empty text', '', '\n'],
  ])('plain text: %s', (_name, text, expected) => {
    expect(markdownToPlainText(text)).toBe(expected);
  });
});
