import { describe, expect, it } from 'vitest';
import { activePage, canGoBack, canGoForward, navigationReducer, startNavigation, type NavigationAction, type SiteNavigation } from './navigation';

const run = (actions: NavigationAction[], start: SiteNavigation = startNavigation('/s/index.html')) => actions.reduce(navigationReducer, start);

describe('the site history', () => {
  it('keeps the offset each page was left at and puts it back on back and forward', () => {
    const there = run([{ type: 'navigate', page: '/s/other.html', fragment: 'part', scrollY: 420 }]);
    expect(activePage(there)).toBe('/s/other.html');
    expect(there.fragment).toBe('part');
    expect(there.restoreY).toBe(0);

    const back = navigationReducer(there, { type: 'back', scrollY: 900 });
    expect(activePage(back)).toBe('/s/index.html');
    expect(back.restoreY).toBe(420);
    expect(back.fragment).toBeNull();
    expect([canGoBack(back), canGoForward(back)]).toEqual([false, true]);

    const forward = navigationReducer(back, { type: 'forward', scrollY: 10 });
    expect(activePage(forward)).toBe('/s/other.html');
    expect(forward.restoreY).toBe(900);
    expect(forward.entries.map((entry) => entry.scrollY)).toEqual([10, 900]);
  });

  it('drops the pages after the current one when a new page is followed', () => {
    const state = run([
      { type: 'navigate', page: '/s/a.html', scrollY: 0 },
      { type: 'navigate', page: '/s/b.html', scrollY: 0 },
      { type: 'back', scrollY: 0 },
      { type: 'back', scrollY: 0 },
      { type: 'navigate', page: '/s/c.html', scrollY: 50 },
    ]);
    expect(state.entries.map((entry) => entry.page)).toEqual(['/s/index.html', '/s/c.html']);
    expect(state.entries[0]!.scrollY).toBe(50);
  });

  it('leaves the ends of the history alone and clears the prompt when moving', () => {
    const start = startNavigation('/s/index.html', 30);
    expect(navigationReducer(start, { type: 'back', scrollY: 5 })).toBe(start);
    const blocked = navigationReducer(start, { type: 'block', prompt: { href: 'gone.html', reason: 'r' } });
    expect(blocked.prompt).toEqual({ href: 'gone.html', reason: 'r' });
    expect(navigationReducer(blocked, { type: 'navigate', page: '/s/x.html', scrollY: 0 }).prompt).toBeNull();
    expect(navigationReducer(blocked, { type: 'dismiss' }).prompt).toBeNull();
  });
});
