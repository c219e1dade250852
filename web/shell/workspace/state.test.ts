import { describe, expect, it } from 'vitest';
import { activate, addDraft, closeDoc, emptyState, ensureView, popClosed, replaceDoc, restoreDraft, upsertDoc } from './state';
import type { DocumentInput, WorkspaceState } from './types';

function file(path: string, extra: Partial<DocumentInput> = {}): DocumentInput {
  return { path, displayName: path.slice(1), format: 'md', content: '', ...extra };
}

function withOpen(...paths: string[]): WorkspaceState {
  let state = emptyState();
  for (const path of paths) state = activate(ensureView(upsertDoc(state, file(path)), file(path)), path);
  return state;
}

describe('tab records', () => {
  it('replaces an open path in place with its tab key, appends a new one with the next key', () => {
    let state = withOpen('/a.md', '/b.md');
    const before = state.openDocs.map((doc) => doc.tabKey);
    state = upsertDoc(state, file('/a.md', { content: 'new', fingerprint: { mtimeMs: 5, size: 3 } }));
    expect(state.openDocs.map((doc) => [doc.path, doc.tabKey, doc.content])).toEqual([
      ['/a.md', before[0], 'new'],
      ['/b.md', before[1], ''],
    ]);
    expect(state.fingerprints['/a.md']).toEqual({ mtimeMs: 5, size: 3 });
    state = upsertDoc(state, file('/c.md'));
    expect(state.openDocs.map((doc) => doc.tabKey)).toEqual(['tab:1', 'tab:2', 'tab:3']);
  });

  it('moves a tab saved under a new path with its key, view, place in the activation order and active mark', () => {
    let state = withOpen('/a.md', '/b.md');
    state = { ...state, views: { ...state.views, '/a.md': 'source' } };
    state = activate(state, '/a.md');
    const key = state.openDocs[0]!.tabKey;
    state = replaceDoc(state, '/a.md', file('/c.md', { fingerprint: { mtimeMs: 1, size: 2 } }));
    expect(state.openDocs.map((doc) => [doc.path, doc.tabKey])).toEqual([
      ['/c.md', key],
      ['/b.md', 'tab:2'],
    ]);
    expect(state.activePath).toBe('/c.md');
    expect(state.activationOrder).toEqual(['/b.md', '/c.md']);
    expect(state.views).toEqual({ '/c.md': 'source', '/b.md': 'preview' });
    expect(state.fingerprints['/c.md']).toEqual({ mtimeMs: 1, size: 2 });
  });

  it('brings back drafts under their own numbers and keeps new ones above them', () => {
    let state = restoreDraft(restoreDraft(emptyState(), 'untitled:5'), 'untitled:2');
    expect(state.openDocs.map((doc) => [doc.path, doc.displayName, doc.format])).toEqual([
      ['untitled:5', 'Untitled 5', 'txt'],
      ['untitled:2', 'Untitled 2', 'txt'],
    ]);
    state = addDraft(state, 'txt').state;
    expect(state.openDocs.at(-1)!.path).toBe('untitled:6');
  });

  it('lets a sibling image take over the tab it replaces', () => {
    let state = upsertDoc(emptyState(), file('/p/1.png', { format: 'image' }));
    state = upsertDoc(state, file('/p/2.png', { format: 'image' }), '/p/1.png');
    expect(state.openDocs).toHaveLength(1);
    expect(state.openDocs[0]).toMatchObject({ path: '/p/2.png', tabKey: 'tab:1' });
  });

  it.each([
    ['html', undefined, 'interactive'],
    ['md', 'source', 'preview'],
    ['mdx', undefined, 'preview'],
    ['txt', 'source', 'source'],
    ['pdf', undefined, 'preview'],
  ] as const)('a fresh %s document with stored view %s starts in %s', (format, lastView, view) => {
    const state = ensureView(emptyState(), { path: '/x', format, lastView, viewMeta: { scroll: 40 } });
    expect(state.views['/x']).toBe(view);
    expect(state.viewMeta['/x']).toEqual({ scroll: 40 });
  });

  it('keeps a view the path already has', () => {
    let state = ensureView(emptyState(), { path: '/x.md', format: 'md' });
    state = { ...state, views: { '/x.md': 'source' } };
    expect(ensureView(state, { path: '/x.md', format: 'md' }).views['/x.md']).toBe('source');
  });

  it('numbers drafts from its own counter', () => {
    let state = emptyState();
    const first = addDraft(state, 'txt');
    state = first.state;
    const second = addDraft(state, 'md');
    expect([first.path, second.path]).toEqual(['untitled:1', 'untitled:2']);
    expect(second.state.openDocs.map((doc) => doc.displayName)).toEqual(['Untitled 1', 'Untitled 2']);
    expect(second.state.activePath).toBe('untitled:2');
  });
});

describe('closing', () => {
  it('activates the most recently used other tab, not the neighbour', () => {
    let state = withOpen('/a.md', '/b.md', '/c.md');
    state = activate(state, '/a.md');
    state = activate(state, '/c.md');
    const { state: next } = closeDoc(state, '/c.md');
    expect(next.activePath).toBe('/a.md');
    expect(next.activationOrder).toEqual(['/b.md', '/a.md']);
  });

  it('leaves nothing active after the only tab closes', () => {
    const { state } = closeDoc(withOpen('/a.md'), '/a.md');
    expect(state.activePath).toBeNull();
    expect(state.openDocs).toEqual([]);
  });

  it('keeps the active tab when another one closes', () => {
    const { state } = closeDoc(withOpen('/a.md', '/b.md'), '/a.md');
    expect(state.activePath).toBe('/b.md');
  });

  it.each([
    ['an HTML site releases its pages but not the entry', '/site/index.html', 'html', { pages: { '/site/index.html': { original: '', edited: '' }, '/site/a.html': { original: '', edited: '' } }, apply: 2 }, ['/site/a.html']],
    ['an MDX document releases its imports', '/m/doc.mdx', 'mdx', { grants: ['/lib/x.mdx'] }, ['/lib/x.mdx']],
  ] as const)('forgets the per-document state: %s', (_name, path, format, slice, released) => {
    let state = activate(upsertDoc(emptyState(), file(path, { format })), path);
    state = { ...state, fingerprints: { [path]: { mtimeMs: 1, size: 1 } }, changed: new Set([path]), paneState: { [path]: slice } };
    const result = closeDoc(state, path);
    expect(result.released).toEqual(released);
    const s = result.state;
    expect([s.fingerprints, s.views, s.viewMeta, s.paneState]).toEqual([{}, {}, {}, {}]);
    expect(s.changed.size).toBe(0);
    expect(s.closedTabs).toEqual([{ path }]);
  });

  it('remembers URL tabs with their address and never drafts', () => {
    let state = withOpen('/a.md');
    state = upsertDoc(state, { path: 'web:https://x.org', displayName: 'Web: x.org', format: 'web', content: '', web: { kind: 'url', url: 'https://x.org' } });
    state = addDraft(state, 'txt').state;
    state = closeDoc(state, 'web:https://x.org').state;
    state = closeDoc(state, 'untitled:1').state;
    state = closeDoc(state, '/a.md').state;
    expect(state.closedTabs).toEqual([{ path: 'web:https://x.org', url: 'https://x.org' }, { path: '/a.md' }]);
    const popped = popClosed(state);
    expect(popped.entry).toEqual({ path: '/a.md' });
    expect(popped.state.closedTabs).toHaveLength(1);
  });

  it('releases the first of eleven closed files when the eleventh closes', () => {
    const paths = Array.from({ length: 11 }, (_, i) => `/f${i}.md`);
    let state = withOpen(...paths);
    const released: string[][] = [];
    for (const path of paths) {
      const result = closeDoc(state, path);
      state = result.state;
      released.push(result.released);
    }
    expect(released.slice(0, 10).flat()).toEqual([]);
    expect(released[10]).toEqual(['/f0.md']);
    expect(state.closedTabs.map((entry) => entry.path)).toEqual(paths.slice(1));
  });
});
