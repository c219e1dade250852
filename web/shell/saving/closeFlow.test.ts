import { describe, expect, it, vi } from 'vitest';
import { answerSaveChanges, closeAllPlan, closePlan, quitCheck } from './closeFlow';
import { createTestHost, doc } from './testHost';

describe('closing a tab', () => {
  it.each([
    ['a clean document closes at once', doc('/d/a.txt'), false, '/d/a.txt', { close: true, activateFirst: false }],
    ['an edited text asks', doc('/d/a.txt'), true, '/d/a.txt', { close: false, activateFirst: false }],
    ['a background Word document comes to the front first', doc('/d/w.docx', { format: 'docx' }), true, '/d/a.txt', { close: false, activateFirst: true }],
    ['the active Word document is asked about where it is', doc('/d/w.docx', { format: 'docx' }), true, '/d/w.docx', { close: false, activateFirst: false }],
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
  function setup(d: ReturnType<typeof doc>, saved: string | null) {
    const host = createTestHost([d]);
    const saver = { onSave: vi.fn(async () => saved) };
    return { host, saver };
  }

  it("Don't save closes; Cancel keeps the tab", async () => {
    const { host, saver } = setup(doc('/d/a.txt'), '/d/a.txt');
    expect(await answerSaveChanges('/d/a.txt', 'cancel', host, saver)).toBeNull();
    expect(host.closed).toEqual([]);
    expect(await answerSaveChanges('/d/a.txt', 'discard', host, saver)).toBe('/d/a.txt');
    expect(host.closed).toEqual(['/d/a.txt']);
    expect(saver.onSave).not.toHaveBeenCalled();
  });

  it('a draft saved through Save As closes under its new path', async () => {
    const { host, saver } = setup(doc('untitled:1'), '/d/saved.txt');
    await answerSaveChanges('untitled:1', 'save', host, saver);
    expect(host.closed).toEqual(['/d/saved.txt']);
  });

  it('a document whose save fails stays open', async () => {
    const { host, saver } = setup(doc('/d/w.docx', { format: 'docx' }), null);
    expect(await answerSaveChanges('/d/w.docx', 'save', host, saver)).toBeNull();
    expect(saver.onSave).toHaveBeenCalled();
    expect(host.closed).toEqual([]);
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
