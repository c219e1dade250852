import { afterEach, describe, expect, it, vi } from 'vitest';
import { createDomSearchProvider } from './domProvider';
import { ACTIVE_HIGHLIGHT, HIGHLIGHT_STYLE_ID, MATCH_HIGHLIGHT, unwrapMatches } from './highlight';
import { collectTextNodes, mapOffset } from './textNodes';

const options = { matchCase: false, wholeWord: false };

function render(html: string): HTMLElement {
  const root = document.createElement('div');
  root.innerHTML = html;
  document.body.replaceChildren(root);
  return root;
}

const marked = (root: Element) => [...root.querySelectorAll('.tl-find-span')].map((span) => span.textContent);
const activeMarked = (root: Element) => [...root.querySelectorAll('.tl-find-span-active')].map((span) => span.textContent);

afterEach(() => {
  vi.unstubAllGlobals();
  document.head.replaceChildren();
});

describe('collectTextNodes', () => {
  it('skips hidden elements, scripts, styles and noscript, numbering the rest in order', () => {
    const root = render(
      '<p>one <b>two</b></p><p style="display:none">gone</p><span style="visibility:hidden">hid</span>' +
        '<script>code()</script><style>p{}</style><noscript>ns</noscript><i>three</i>',
    );
    const index = collectTextNodes(root);
    expect(index.text).toBe('one twothree');
    expect(index.spans.map((s) => [s.node.data, s.start, s.end])).toEqual([
      ['one ', 0, 4],
      ['two', 4, 7],
      ['three', 7, 12],
    ]);
  });

  it('maps offsets back to nodes, past the end to the last node, and refuses without text', () => {
    const index = collectTextNodes(render('<p>ab</p><p>cd</p>'));
    expect(mapOffset(index, 1)).toMatchObject({ node: index.spans[0].node, offset: 1 });
    expect(mapOffset(index, 2)).toMatchObject({ node: index.spans[0].node, offset: 2 });
    expect(mapOffset(index, 3)).toMatchObject({ node: index.spans[1].node, offset: 1 });
    expect(mapOffset(index, 99)).toMatchObject({ node: index.spans[1].node, offset: 2 });
    expect(() => mapOffset(collectTextNodes(render('<p></p>')), 0)).toThrow('No text nodes found to map offset');
  });
});

describe('DOM search provider without the highlight API', () => {
  it('wraps every match, the active one marked, and moves the mark when stepping', () => {
    const root = render('<p>Cat and <b>ca</b>t and CAT</p>');
    const provider = createDomSearchProvider({ kind: 'preview', getRoot: () => root });
    expect(provider.find('cat', options)).toEqual({ count: 3, activeIndex: 0 });
    // The match across <b> gets one span per text node.
    expect(marked(root)).toEqual(['Cat', 'ca', 't', 'CAT']);
    expect(activeMarked(root)).toEqual(['Cat']);

    expect(provider.next()).toEqual({ count: 3, activeIndex: 1 });
    expect(activeMarked(root)).toEqual(['ca', 't']);
    expect(provider.prev()).toEqual({ count: 3, activeIndex: 0 });
    expect(provider.prev()).toEqual({ count: 3, activeIndex: 2 });
    expect(activeMarked(root)).toEqual(['CAT']);
    expect(provider.seek(1)).toEqual({ count: 3, activeIndex: 1 });
    expect(activeMarked(root)).toEqual(['ca', 't']);
  });

  it('removes earlier spans before searching again and restores the original text nodes on close', () => {
    const root = render('<p>aaaa b</p>');
    const provider = createDomSearchProvider({ kind: 'preview', getRoot: () => root });
    expect(provider.find('aa', options)).toEqual({ count: 2, activeIndex: 0 });
    expect(provider.find('b', options)).toEqual({ count: 1, activeIndex: 0 });
    expect(marked(root)).toEqual(['b']);
    provider.close();
    expect(root.querySelectorAll('span')).toHaveLength(0);
    expect(root.querySelector('p')!.childNodes).toHaveLength(1);
    expect(root.textContent).toBe('aaaa b');
    expect(provider.find('', options)).toEqual({ count: 0, activeIndex: -1 });
  });

  it('wraps the other pieces when one cannot be wrapped', () => {
    const root = render('<p>x</p><p>x</p><p>x</p>');
    const second = root.children[1];
    const original = second.insertBefore.bind(second);
    vi.spyOn(second, 'insertBefore').mockImplementation(() => {
      throw new Error('refused');
    });
    const provider = createDomSearchProvider({ kind: 'preview', getRoot: () => root, technique: 'wrap' });
    expect(provider.find('x', options).count).toBe(3);
    expect(marked(root)).toEqual(['x', 'x']);
    expect(second.querySelector('span')).toBeNull();
    second.insertBefore = original;
    unwrapMatches(root);
  });
});

describe('DOM search provider with the highlight API', () => {
  it('paints named highlights without touching the DOM, and deletes them on close', () => {
    const registry = new Map<string, { ranges: Range[] }>();
    vi.stubGlobal('CSS', { highlights: registry });
    vi.stubGlobal(
      'Highlight',
      class {
        ranges: Range[];
        constructor(...ranges: Range[]) {
          this.ranges = ranges;
        }
      },
    );
    const root = render('<p>dog <em>dog</em> dog</p>');
    const html = root.innerHTML;
    const provider = createDomSearchProvider({ kind: 'preview', getRoot: () => root });
    expect(provider.find('dog', options)).toEqual({ count: 3, activeIndex: 0 });
    expect(root.innerHTML).toBe(html);
    expect(registry.get(MATCH_HIGHLIGHT)!.ranges.map(String)).toEqual(['dog', 'dog']);
    expect(registry.get(ACTIVE_HIGHLIGHT)!.ranges.map(String)).toEqual(['dog']);
    expect(registry.get(ACTIVE_HIGHLIGHT)!.ranges[0].startContainer.parentElement!.tagName).toBe('P');
    provider.next();
    expect(registry.get(ACTIVE_HIGHLIGHT)!.ranges[0].startContainer.parentElement!.tagName).toBe('EM');
    expect(document.getElementById(HIGHLIGHT_STYLE_ID)!.textContent).toContain('::highlight(search-match-active)');
    provider.close();
    expect(registry.size).toBe(0);
  });
});
