import { describe, expect, it, vi } from 'vitest';
import { FORMAT_TRAITS } from '../formats';
import { PANE_DESCRIPTORS, findTraits, isDirty, loadedPane, loadPane, paneFor } from './registry';
import { emptyState, watchList } from './state';
import type { DocumentFormat, OpenDocument, ViewMode } from './types';

function docOf(path: string, format: DocumentFormat, content = 'clean', extra: Partial<OpenDocument> = {}): OpenDocument {
  return { path, displayName: path, format, content, tabKey: 'tab:1', ...extra };
}

describe('the pane registry', () => {
  it('serves every format with exactly one pane', () => {
    for (const format of Object.keys(FORMAT_TRAITS) as DocumentFormat[]) {
      const serving = PANE_DESCRIPTORS.filter((pane) => pane.formats.includes(format));
      expect(serving.map((pane) => pane.name), format).toHaveLength(1);
      expect(paneFor(format)).toBe(serving[0]);
    }
  });

  it.each([
    ['pdf', 'preview', undefined, 'pane'],
    ['txt', 'preview', undefined, 'pane'],
    ['docx', 'preview', undefined, 'pane'],
    ['md', 'source', undefined, 'pane'],
  ] as const)('%s in %s view: the find bar goes in the %s', (format, view, kind, placement) => {
    expect(findTraits(format, view as ViewMode).placement(kind)).toBe(placement);
  });

  it.each([
    ['image', false],
    ['web', false],
    ['txt', true],
    ['pdf', true],
  ] as const)('the %s pane searches: %s', (format, searches) => {
    expect(findTraits(format, 'preview').searches).toBe(searches);
  });
});

describe('isDirty', () => {
  const state = {
    ...emptyState(),
    changed: new Set(['/d.docx', '/i.png']),
    paneState: { '/site/index.html': { pages: { '/site/about.html': { original: 'x', edited: 'y' } }, apply: 0 } },
  };
  const edits: Record<string, string> = {
    '/a.md': 'edited',
    '/same.md': 'clean',
    '/p.pdf': 'edited',
    'web:https://x.org': 'edited',
  };
  const editOf = (path: string) => edits[path];

  it.each([
    [docOf('/a.md', 'md'), true],
    [docOf('/same.md', 'md'), false],
    [docOf('/none.txt', 'txt'), false],
    [docOf('/p.pdf', 'pdf'), false],
    [docOf('web:https://x.org', 'web'), false],
    [docOf('/d.docx', 'docx'), true],
    [docOf('/other.docx', 'docx'), false],
    [docOf('/i.png', 'image'), true],
    [docOf('/site/index.html', 'html'), true],
    [docOf('/site/other.html', 'html'), false],
  ])('%o → %s', (doc, expected) => {
    expect(isDirty(doc, state, editOf)).toBe(expected);
  });
});

describe('watching', () => {
  it('watches open local files and the pages their panes hold, sorted and once each', () => {
    const state = {
      openDocs: [docOf('/b.md', 'md'), docOf('untitled:1', 'txt'), docOf('web:http://localhost', 'web'), docOf('/site/index.html', 'html')],
      paneState: { '/site/index.html': { pages: { '/site/index.html': { original: '', edited: '' }, '/site/a.html': { original: '', edited: '' } }, apply: 0 } },
    };
    expect(watchList(state)).toEqual(['/b.md', '/site/a.html', '/site/index.html']);
  });
});

describe('loading pane code', () => {
  it('loads once, answers the component once it is in, and tries a failed load again', async () => {
    const Pane = () => null;
    let fail = true;
    const load = vi.fn(async () => {
      if (fail) throw new Error('offline');
      return { default: Pane };
    });
    await expect(loadPane(load)).rejects.toThrow('offline');
    expect(loadedPane(load)).toBeUndefined();
    fail = false;
    const first = loadPane(load);
    expect(loadPane(load)).toBe(first);
    await first;
    expect(load).toHaveBeenCalledTimes(2);
    expect(loadedPane(load)).toBe(Pane);
  });
});
