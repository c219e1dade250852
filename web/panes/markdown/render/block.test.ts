import type { ListItem } from 'mdast';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { RenderContext } from './context';
import { renderBlock, type RenderedBlock } from './block';

const views: RenderedBlock[] = [];

function render(source: string, mdastType = 'paragraph', context: RenderContext | null = null, toggle: ((item: ListItem, checked: boolean) => void) | null = null): HTMLElement {
  const view = renderBlock(source, mdastType, context, toggle);
  views.push(view);
  document.body.append(view.dom);
  return view.dom;
}

afterEach(() => {
  for (const view of views.splice(0)) {
    view.destroy();
    view.dom.remove();
  }
});

const context = (overrides: Partial<RenderContext> = {}): RenderContext => ({
  documentPath: '/docs/readme.md',
  onOpenPath: vi.fn(),
  onSourceJump: vi.fn(),
  sourceHeadings: () => [],
  ...overrides,
});

describe('protected block renderer', () => {
  it('shows an HTML block as its source text, never as markup', () => {
    const dom = render('<img src=x onerror="alert(1)">\n<b>bold</b>', 'html');
    expect(dom.matches('pre[data-tl-raw-block="html"]')).toBe(true);
    expect(dom.querySelector('img, b')).toBeNull();
    expect(dom.textContent).toBe('<img src=x onerror="alert(1)">\n<b>bold</b>');
  });

  it('drops inline tags and keeps the text between them', () => {
    const dom = render('a <b onclick="x()">bold</b> <script>evil()</script> word');
    expect(dom.querySelector('b, script')).toBeNull();
    expect(dom.querySelector('p')!.textContent).toBe('a bold evil() word');
  });

  it('sets typographic punctuation in text and leaves inline code alone', () => {
    const dom = render('"Quoted" -- it\'s... `"raw" -- x`');
    expect(dom.querySelector('p')!.textContent).toBe('“Quoted” — it’s… "raw" -- x');
  });

  it('gives headings the slugs of this source, duplicates numbered, with an anchor link', () => {
    const dom = render('# Intro\n\n> ## Intro\n\n## Other Title');
    expect([...dom.querySelectorAll('h1, h2')].map((heading) => heading.id)).toEqual(['intro', 'intro-1', 'other-title']);
    expect(dom.querySelector('h1 a.tl-md-anchor')!.getAttribute('aria-label')).toBe('Link to this section');
  });

  it('numbers footnote references by their definitions', () => {
    const dom = render('a[^x] b[^y] c[^x]\n\n[^y]: why\n\n[^x]: ex');
    expect([...dom.querySelectorAll('sup[id^="fnref-"] a')].map((link) => link.textContent)).toEqual(['[2]', '[1]', '[2]']);
    expect(dom.querySelector('#fn-x')).not.toBeNull();
  });

  it('resolves references against the definitions elsewhere in the document, numbered in its order', () => {
    const definitions = () => '[ref]: https://example.org/ref\n\n[^a]: first\n\n[^n]: second';
    const dom = render('see [the ref][ref] and a note[^n]', 'paragraph', context({ definitions }));
    expect(dom.querySelector('a[href="https://example.org/ref"]')!.textContent).toBe('the ref');
    expect(dom.querySelector('sup#fnref-n')!.textContent).toBe('[2]');
    // The definitions themselves are not shown with the block.
    expect(dom.textContent).not.toContain('second');
    const note = render('[^n]: second', 'footnoteDefinition', context({ definitions }));
    expect(note.querySelector('#fn-n sup')!.textContent).toBe('2');
  });

  it('renders a table with the first row as header cells, aligned by column', () => {
    const dom = render('| a | b |\n|---|--:|\n| 1 | 2 |', 'table');
    const cells = [...dom.querySelectorAll('tr')].map((row) => [...row.children].map((cell) => `${cell.tagName}:${(cell as HTMLElement).style.textAlign}`));
    expect(cells).toEqual([
      ['TH:left', 'TH:right'],
      ['TD:left', 'TD:right'],
    ]);
  });

  it('sorts a table with two data rows by a click on its header, alternating', () => {
    const dom = render('| name | cost |\n|---|---|\n| b | $1,200 |\n| a | 15 |\n| c | 300 |', 'table');
    const column = (index: number) => [...dom.querySelectorAll('tbody tr')].map((row) => row.children[index].textContent);
    const header = () => dom.querySelectorAll('th')[1] as HTMLElement;
    expect(header().title).toBe('Sort by cost');
    header().click();
    expect(column(1)).toEqual(['15', '300', '$1,200']);
    expect(header().textContent).toBe('cost ▲');
    header().click();
    expect(column(1)).toEqual(['$1,200', '300', '15']);
    expect(header().getAttribute('aria-sort')).toBe('descending');
    // Bars in the numeric column: the largest is 60 px.
    expect((dom.querySelector('tbody tr .tl-md-bar') as HTMLElement).style.width).toBe('60px');
  });

  it('renders a callout with its title, and a lower-case marker as a quote', () => {
    const callout = render('> [!WARNING] Careful\n> body', 'blockquote');
    expect(callout.querySelector('[data-tl-callout="warning"] .tl-md-callout-title')!.textContent).toBe('Careful');
    expect(callout.querySelector('[data-tl-callout] p')!.textContent).toBe('body');
    const quote = render('> [!warning]\n> body', 'blockquote');
    expect(quote.querySelector('blockquote')).not.toBeNull();
    expect(quote.querySelector('[data-tl-callout]')).toBeNull();
  });

  it('shows front matter fields as a card', () => {
    const dom = render('---\ntitle: "Hello *you*"\ntags: a, b\n---', 'yaml');
    expect([...dom.querySelectorAll('dt')].map((term) => term.textContent)).toEqual(['title', 'tags']);
    expect(dom.querySelector('dd em')!.textContent).toBe('you');
  });

  it('opens and closes the answer of a question', () => {
    const dom = render('## Q: Why?\n\nBecause.\n\n## Q: How?\n\nSo.', 'root');
    const button = dom.querySelector('.tl-md-faq button') as HTMLButtonElement;
    expect(button.getAttribute('aria-expanded')).toBe('false');
    expect(dom.querySelector('.tl-md-faq-answer')!.textContent).toBe('');
    button.click();
    expect(button.getAttribute('aria-expanded')).toBe('true');
    expect(button.title).toBe('Collapse answer');
    expect(dom.querySelector('.tl-md-faq-answer')!.textContent).toBe('Because.');
  });

  it('ticks task boxes through the callback only when there is one', () => {
    const toggle = vi.fn();
    const dom = render('- [ ] buy milk\n- [x] done', 'list', context(), toggle);
    const boxes = [...dom.querySelectorAll('input[type="checkbox"]')] as HTMLInputElement[];
    expect(boxes.map((box) => [box.checked, box.disabled, box.getAttribute('aria-label')])).toEqual([
      [false, false, 'Incomplete task'],
      [true, false, 'Completed task'],
    ]);
    boxes[0].click();
    expect(toggle).toHaveBeenCalledWith(expect.objectContaining({ type: 'listItem', checked: false }), true);
    const readOnly = render('- [ ] x', 'list');
    expect((readOnly.querySelector('input') as HTMLInputElement).disabled).toBe(true);
  });

  it('follows a link only with Ctrl held; an anchor scrolls without it', async () => {
    const onOpenPath = vi.fn();
    const dom = render('[other](notes/other.md) [up](#intro)\n\n# Intro', 'root', context({ onOpenPath }));
    const bridge = await import('../../../shell/bridge');
    const grant = vi.spyOn(bridge, 'grantRelativeFile').mockResolvedValue('/docs/notes/other.md');
    const [link, anchor] = [...dom.querySelectorAll('p a')] as HTMLAnchorElement[];
    expect(link.title).toBe('Ctrl+Click to follow link');
    link.click();
    expect(grant).not.toHaveBeenCalled();
    link.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, ctrlKey: true }));
    await vi.waitFor(() => expect(onOpenPath).toHaveBeenCalledWith('/docs/notes/other.md'));
    expect(grant).toHaveBeenCalledWith('/docs/readme.md', 'notes/other.md');
    const heading = dom.querySelector('#intro') as HTMLElement;
    heading.scrollIntoView = vi.fn();
    anchor.click();
    expect(heading.scrollIntoView).toHaveBeenCalled();
  });

  it('lists the document headings in the table of contents, indented by depth', () => {
    const headings = [
      { depth: 1, text: 'Top', id: 'top' },
      { depth: 3, text: 'Deep', id: 'deep' },
    ];
    const dom = render('[TOC]', 'toc', context({ sourceHeadings: () => headings }));
    const items = [...dom.querySelectorAll('nav[data-tl-toc-marker] li')] as HTMLElement[];
    expect(items.map((item) => [item.textContent, item.querySelector('a')!.getAttribute('href'), item.style.marginLeft])).toEqual([
      ['Top', '#top', '0px'],
      ['Deep', '#deep', '24px'],
    ]);
    expect(render('[toc]', 'toc', context()).querySelector('nav')).toBeNull();
  });

  it('turns an ordered list of instructions into steps', () => {
    const steps = render('1. Open the file\n2. Click Save\n3. Close it', 'list');
    expect([...steps.querySelectorAll('.tl-md-stepper li')].map((item) => item.textContent)).toEqual(['1Open the file', '2Click Save', '3Close it']);
    expect(render('1. Open the file\n2. The end', 'list').querySelector('ol')).not.toBeNull();
  });

  it('shows fenced code with its language and plain text until it is highlighted', () => {
    const dom = render('```cobol\nDISPLAY "HI".\n```', 'code');
    expect(dom.querySelector('.tl-md-code-head span')!.textContent).toBe('cobol');
    expect(dom.querySelector('.tl-md-code-body')!.textContent).toBe('DISPLAY "HI".');
    expect(dom.querySelector('button')!.getAttribute('aria-label')).toBe('Copy code');
  });
});
