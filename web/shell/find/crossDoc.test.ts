import { describe, expect, it } from 'vitest';
import { createCrossDocProvider, type FindDocument } from './crossDoc';
import { textProvider, type TextProvider } from './testing';
import type { SearchProvider } from './types';

const options = { matchCase: false, wholeWord: false };

function setup(texts: Record<string, string | TextProvider>) {
  const documents: FindDocument[] = Object.keys(texts).map((path) => ({ path, displayName: path.slice(1) }));
  const providers = new Map<string, SearchProvider>(
    Object.entries(texts).map(([path, text]) => [path, typeof text === 'string' ? textProvider(text) : text]),
  );
  const activated: string[] = [];
  const cross = createCrossDocProvider({
    getDocuments: () => documents,
    getProvider: (path) => providers.get(path) ?? null,
    activate: (path) => {
      activated.push(path);
    },
  });
  return { cross, providers, activated, documents };
}

describe('search across open documents', () => {
  it('counts across documents and wraps back to the first match of the first document', async () => {
    const { cross, activated } = setup({ '/a': 'x x', '/b': 'none', '/c': 'x x x' });
    expect(await cross.find('x', options)).toEqual({ count: 5, activeIndex: 0 });
    expect(activated).toEqual(['/a']);
    expect(cross.matches().map((m) => [m.path, m.matchIndexWithinDoc, m.globalIndex])).toEqual([
      ['/a', 0, 0],
      ['/a', 1, 1],
      ['/c', 0, 2],
      ['/c', 1, 3],
      ['/c', 2, 4],
    ]);

    expect(await cross.next()).toEqual({ count: 5, activeIndex: 1 });
    expect(activated.at(-1)).toBe('/a');
    expect(await cross.next()).toEqual({ count: 5, activeIndex: 2 });
    expect(activated.at(-1)).toBe('/c');
    await cross.next();
    await cross.next();
    expect(await cross.next()).toEqual({ count: 5, activeIndex: 0 });
    expect(activated.at(-1)).toBe('/a');
    expect(await cross.prev()).toEqual({ count: 5, activeIndex: 4 });
    expect(activated.at(-1)).toBe('/c');
  });

  it('shows a match with seek when the document offers it, else by searching again and stepping', async () => {
    const seeking = textProvider('y y y', { seek: true });
    const stepping = textProvider('y y y');
    const { cross } = setup({ '/a': seeking, '/b': stepping });
    await cross.find('y', options);
    await cross.seek(2);
    expect(seeking.calls.at(-1)).toBe('seek:2');
    expect(seeking.active).toBe(2);

    stepping.calls.length = 0;
    await cross.seek(4); // the second match of /b
    expect(stepping.calls).toEqual(['find:y', 'next']);
    expect(stepping.active).toBe(1);
  });

  it('leaves out a document whose search fails', async () => {
    const { cross } = setup({ '/a': 'k', '/b': textProvider('k k', { fail: true }), '/c': 'k' });
    expect(await cross.find('k', options)).toEqual({ count: 2, activeIndex: 0 });
    expect(cross.matches().map((m) => m.path)).toEqual(['/a', '/c']);
  });

  it('gives no matches for an empty query and closes every document on close', async () => {
    const { cross, providers, activated } = setup({ '/a': 'k', '/b': 'k' });
    expect(await cross.find('', options)).toEqual({ count: 0, activeIndex: -1 });
    expect(activated).toEqual([]);
    await cross.find('k', options);
    cross.close();
    expect(cross.matches()).toEqual([]);
    for (const provider of providers.values()) expect((provider as TextProvider).calls.at(-1)).toBe('close');
  });
});
