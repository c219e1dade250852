import { describe, expect, it, vi } from 'vitest';
import { answerSaveChanges, closeAllPlan, closePlan, quitCheck } from './closeFlow';
import { dirtyHtmlPages, htmlSaveShortcutPlan, pagesDialogMessage, saveAllPages } from './htmlPages';
import { createTestHost, doc } from './testHost';

describe('closing a tab', () => {
  it.each([
    ['a clean document closes at once', doc('/d/a.txt'), false, '/d/a.txt', { close: true, ask: null, activateFirst: false }],
    ['an edited text asks', doc('/d/a.txt'), true, '/d/a.txt', { close: false, ask: 'save-changes', activateFirst: false }],
    ['an edited HTML asks about its pages', doc('/d/a.html', { format: 'html' }), true, null, { close: false, ask: 'html-pages', activateFirst: false }],
    ['a background Word document comes to the front first', doc('/d/w.docx', { format: 'docx' }), true, '/d/a.txt', { close: false, ask: 'save-changes', activateFirst: true }],
  ] as const)('%s', (_name, d, dirty, active, plan) => {
    expect(closePlan(d, dirty, active)).toEqual(plan);
  });

  it('close all closes every clean tab and asks only about the first edited one', () => {
    const docs = [doc('/d/a.txt'), doc('/d/b.txt'), doc('/d/c.txt'), doc('/d/d.txt')];
    const dirty = new Set(['/d/b.txt', '/d/d.txt']);
    expect(closeAllPlan(docs, (d) => dirty.has(d.path))).toEqual({ closeNow: ['/d/a.txt', '/d/c.txt'], ask: '/d/b.txt' });
  });
});

describe('answering "Save changes?"', () => {
  function setup(d: ReturnType<typeof doc>, bytes: Uint8Array | null = null) {
    const host = createTestHost([d]);
    const saver = {
      onSave: vi.fn(async () => (d.path.startsWith('untitled:') ? '/d/saved.txt' : d.path)),
      onDocxSave: vi.fn(async () => false),
      onDocxSaveAs: vi.fn(async () => '/d/new.docx'),
      serialiseDocx: vi.fn(async () => bytes),
    };
    return { host, saver };
  }

  it("Don't save closes; Cancel keeps the tab", async () => {
    const { host, saver } = setup(doc('/d/a.txt'));
    expect(await answerSaveChanges('/d/a.txt', 'cancel', host, saver)).toBeNull();
    expect(host.closed).toEqual([]);
    expect(await answerSaveChanges('/d/a.txt', 'discard', host, saver)).toBe('/d/a.txt');
    expect(host.closed).toEqual(['/d/a.txt']);
    expect(saver.onSave).not.toHaveBeenCalled();
  });

  it('a draft saved through Save As closes under its new path', async () => {
    const { host, saver } = setup(doc('untitled:1'));
    await answerSaveChanges('untitled:1', 'save', host, saver);
    expect(host.closed).toEqual(['/d/saved.txt']);
  });

  it('a Word document whose write fails stays open', async () => {
    const { host, saver } = setup(doc('/d/w.docx', { format: 'docx' }), new Uint8Array([1]));
    expect(await answerSaveChanges('/d/w.docx', 'save', host, saver)).toBeNull();
    expect(saver.onDocxSave).toHaveBeenCalledWith('/d/w.docx', new Uint8Array([1]));
    expect(host.closed).toEqual([]);
  });

  it('a Word draft goes through Save As and then closes', async () => {
    const { host, saver } = setup(doc('untitled:4', { format: 'docx' }));
    await answerSaveChanges('untitled:4', 'save', host, saver);
    expect(saver.onDocxSaveAs).toHaveBeenCalled();
    expect(host.closed).toEqual(['/d/new.docx']);
  });
});

describe('quitting', () => {
  const title = (d: { displayName: string }) => `title of ${d.displayName}`;
  it.each([
    ['nothing edited', [] as string[], { block: false, names: [] }],
    ['only text documents edited', ['/d/a.txt', 'untitled:1'], { block: false, names: [] }],
    ['an edited Markdown file', ['/d/m.md', 'untitled:1'], { block: true, names: ['title of Untitled 1', 'm.md'] }],
    ['an edited Word document', ['/d/w.docx'], { block: true, names: ['w.docx'] }],
  ])('%s', (_name, dirtyPaths, expected) => {
    const docs = [
      doc('/d/a.txt'),
      doc('untitled:1'),
      doc('/d/m.md', { format: 'md' }),
      doc('/d/w.docx', { format: 'docx' }),
    ];
    expect(quitCheck(docs, (d) => dirtyPaths.includes(d.path), title)).toEqual(expected);
  });
});

describe('pages of an HTML document', () => {
  const buffers = {
    '/s/b.html': { original: 'b', edited: 'b2' },
    '/s/c.html': { original: 'c', edited: 'c' },
    '/s/d.html': { original: 'd', edited: 'd2' },
  };

  it('the entry comes first, then every edited page', () => {
    expect(dirtyHtmlPages('/s/index.html', true, buffers)).toEqual(['/s/index.html', '/s/b.html', '/s/d.html']);
    expect(htmlSaveShortcutPlan([])).toBeNull();
    expect(htmlSaveShortcutPlan(['/s/b.html'])).toEqual({ save: '/s/b.html' });
    expect(htmlSaveShortcutPlan(['/s/b.html', '/s/d.html'])).toEqual({ dialog: true });
  });

  it('save all stops at the first page that is not written', async () => {
    const save = vi.fn(async (page: string) => page !== '/s/b.html');
    expect(await saveAllPages(['/s/index.html', '/s/b.html', '/s/d.html'], save)).toBe(false);
    expect(save.mock.calls.map(([p]) => p)).toEqual(['/s/index.html', '/s/b.html']);
  });

  it.each([
    [1, 'save', '“index.html” has 1 unsaved page.'],
    [3, 'close', '“index.html” has 3 unsaved pages — choose what to save before closing this tab.'],
  ] as const)('%i pages in %s mode', (count, mode, text) => {
    expect(pagesDialogMessage('/s/index.html', count, mode)).toBe(text);
  });
});
