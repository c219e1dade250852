import { describe, expect, it } from 'vitest';
import { pageTextOf, PdfSearch, SEARCH_BATCH, type PdfMatch } from './search';

/** A document of page texts; `read` counts how often each page was read. */
function pages(texts: string[], failing: number[] = []) {
  const read = new Map<number, number>();
  return {
    read,
    source: {
      pageCount: texts.length,
      text: async (page: number) => {
        read.set(page, (read.get(page) ?? 0) + 1);
        if (failing.includes(page)) throw new Error('broken page');
        return texts[page - 1];
      },
    },
  };
}

const plain = { matchCase: false, wholeWord: false };

describe('searching the pages of a PDF', () => {
  it('lists matches page by page and counts grow while batches are read', async () => {
    const texts = Array.from({ length: 20 }, (_, i) => (i % 2 === 0 ? `page ${i + 1} has a cat and another cat` : `page ${i + 1} has none`));
    const published: [number, boolean][] = [];
    const search = new PdfSearch((matches, done) => published.push([matches.length, done]));
    search.setSource(pages(texts).source);
    expect(await search.find('  CAT ', plain)).toEqual({ count: 20, activeIndex: 0 });
    // Three batches of 8: published after the first two, then once more at the end.
    expect(published).toEqual([
      [8, false],
      [16, false],
      [20, true],
    ]);
    expect(search.matches.slice(0, 3)).toEqual<PdfMatch[]>([
      { page: 1, occurrence: 0 },
      { page: 1, occurrence: 1 },
      { page: 3, occurrence: 0 },
    ]);
  });

  it('reads each page once: later searches count the cached texts at once', async () => {
    const doc = pages(Array.from({ length: SEARCH_BATCH + 3 }, (_, i) => `word${i + 1}`));
    const search = new PdfSearch();
    search.setSource(doc.source);
    await search.find('word1', plain);
    expect(await search.find('word11', { matchCase: false, wholeWord: true })).toEqual({ count: 1, activeIndex: 0 });
    expect([...doc.read.values()].every((n) => n === 1)).toBe(true);
    expect(doc.read.size).toBe(SEARCH_BATCH + 3);
  });

  it('a newer search stops an older one, which then gives nothing', async () => {
    let release: () => void = () => {};
    const gate = new Promise<void>((resolve) => (release = resolve));
    const search = new PdfSearch();
    search.setSource({ pageCount: 30, text: async (page) => (page > SEARCH_BATCH ? 'cat' : gate.then(() => 'cat')) });
    const older = search.find('cat', plain);
    const newer = search.find('dog', plain);
    release();
    expect(await older).toEqual({ count: 0, activeIndex: -1 });
    expect(await newer).toEqual({ count: 0, activeIndex: -1 });
    expect(search.query).toBe('dog');
  });

  it('a page that cannot be read counts as empty', async () => {
    const search = new PdfSearch();
    search.setSource(pages(['cat', 'cat', 'cat'], [2]).source);
    expect(await search.find('cat', plain)).toEqual({ count: 2, activeIndex: 0 });
    expect(search.matches.map((m) => m.page)).toEqual([1, 3]);
  });

  it('steps wrap in both directions; an empty query or no document gives nothing', async () => {
    const search = new PdfSearch();
    expect(await search.find('cat', plain)).toEqual({ count: 0, activeIndex: -1 });
    search.setSource(pages(['cat cat', 'cat']).source);
    await search.find('cat', plain);
    expect([search.next(), search.next(), search.next(), search.prev()]).toEqual([
      { count: 3, activeIndex: 1 },
      { count: 3, activeIndex: 2 },
      { count: 3, activeIndex: 0 },
      { count: 3, activeIndex: 2 },
    ]);
    expect(search.seek(4)).toEqual({ count: 3, activeIndex: 1 });
    expect(await search.find('   ', plain)).toEqual({ count: 0, activeIndex: -1 });
    expect(search.next()).toEqual({ count: 0, activeIndex: -1 });
  });

  it('closing forgets the cached texts', async () => {
    const doc = pages(['cat']);
    const search = new PdfSearch();
    search.setSource(doc.source);
    await search.find('cat', plain);
    search.clear();
    await search.find('cat', plain);
    expect(doc.read.get(1)).toBe(2);
  });
});

it('a page text joins its text items with single spaces and skips marked content', () => {
  expect(pageTextOf({ items: [{ str: 'Hello' }, { type: 'beginMarkedContent' }, { str: 'world' }, { str: '' }] })).toBe('Hello world ');
});
