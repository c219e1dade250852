import { describe, expect, it, vi } from 'vitest';
import { dirtyHtmlPages, htmlSaveShortcutPlan, pagesDialogMessage, saveAllPages } from './pages';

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
