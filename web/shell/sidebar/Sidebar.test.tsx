import { act, createElement } from 'react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, onTestFinished, vi } from 'vitest';
import { POPUP_EXIT_MS } from '../chrome/PopupMenu';
import { byLabel, click, flush, render, typeInto, type Rendered } from '../testRender';
import { removeFakeShell } from '../testShell';
import { subscribeToasts, type Toast } from '../toasts';
import { createWorkspaceController, type WorkspaceController } from '../workspace/controller';
import { installFakeBackend } from '../workspace/testBackend';
import { Sidebar } from './Sidebar';

beforeAll(async () => {
  await import('../desktop');
});

type Backend = ReturnType<typeof installFakeBackend>;

let backend: Backend;
let ws: WorkspaceController;
let view: Rendered | null = null;
let recent: { path: string; display_name: string; format: string }[];
let pinned: Set<string>;
let onCollapsedChange: ReturnType<typeof vi.fn<(collapsed: boolean) => void>>;

const FILES = {
  '/work/a/x.md': '# x',
  '/work/b/y.md': '# y',
  '/work/README.md': 'read me',
  '/work/docs/readme-old.txt': 'old',
  '/work/plan.txt': 'plan',
  '/work/notes.txt': 'notes',
};

function install() {
  backend = installFakeBackend(FILES, {
    list_recent: () => recent,
    clear_recent: () => {
      recent = [];
      return null;
    },
    toggle_pin: (args) => {
      const { path } = args as { path: string };
      if (pinned.has(path)) pinned.delete(path);
      else pinned.add(path);
      return pinned.has(path);
    },
    is_pinned_path: (args) => pinned.has((args as { path: string }).path),
    set_window_collapsed: () => null,
    reveal_in_file_explorer: () => null,
  });
}

beforeEach(() => {
  localStorage.clear();
  recent = [];
  pinned = new Set();
  onCollapsedChange = vi.fn<(collapsed: boolean) => void>();
  vi.spyOn(console, 'info').mockImplementation(() => {});
  install();
  ws = createWorkspaceController();
});

afterEach(async () => {
  await view?.unmount();
  view = null;
  removeFakeShell();
  Reflect.deleteProperty(window, 'matchMedia');
});

async function show(...paths: string[]) {
  for (const path of paths) await ws.open(path);
  view = await render(createElement(Sidebar, { controller: ws, onOpenSettings: () => {}, onCollapsedChange, mac: false }));
  await flush();
}

const sidebar = () => view!.container.querySelector<HTMLElement>('[data-tl-sidebar]')!;
const collapsedCalls = () => backend.calls('set_window_collapsed').map(([, args]) => (args as { collapsed: boolean }).collapsed);
const menu = (name: string) => document.querySelector<HTMLElement>(`[data-tl-popup="${name}"]`);
const menuItem = (root: ParentNode, text: string) =>
  [...root.querySelectorAll<HTMLElement>('[role="menuitem"]')].find((el) => el.textContent?.trim() === text) ?? null;

describe('collapsing', () => {
  it('stores the open flag, tells the backend and the workspace, and follows the toggle event', async () => {
    await show('/work/a/x.md');
    expect(sidebar().dataset.tlSidebar).toBe('expanded');
    expect(collapsedCalls().at(-1)).toBe(false);

    await click(byLabel(view!.container, 'Collapse sidebar'));
    await flush();
    expect(sidebar().dataset.tlSidebar).toBe('rail');
    expect(localStorage.getItem('tl.sidebar.pinned')).toBe('0');
    expect(collapsedCalls().at(-1)).toBe(true);
    expect(onCollapsedChange).toHaveBeenLastCalledWith(true);

    await click(byLabel(view!.container, 'Show sidebar'));
    await flush();
    expect(sidebar().dataset.tlSidebar).toBe('expanded');
    expect(localStorage.getItem('tl.sidebar.pinned')).toBe('1');
    expect(collapsedCalls().at(-1)).toBe(false);

    await act(async () => void window.dispatchEvent(new Event('tessel:toggle-sidebar')));
    await flush();
    expect(sidebar().dataset.tlSidebar).toBe('rail');
    expect(localStorage.getItem('tl.sidebar.pinned')).toBe('0');
  });

  it('starts as the rail when the stored flag says so', async () => {
    localStorage.setItem('tl.sidebar.pinned', '0');
    await show('/work/a/x.md');
    expect(sidebar().dataset.tlSidebar).toBe('rail');
    expect(collapsedCalls()).toEqual([true]);
    // The rail lists the documents as badge buttons named by their titles.
    expect(byLabel(sidebar(), 'x').getAttribute('aria-current')).toBe('page');
  });

  it('always shows the rail in a narrow window; "Show sidebar" only sets the flag', async () => {
    window.matchMedia = vi.fn((query: string) => ({
      matches: query === '(max-width: 640px)',
      media: query,
      addEventListener: () => {},
      removeEventListener: () => {},
    })) as unknown as typeof window.matchMedia;
    localStorage.setItem('tl.sidebar.pinned', '0');
    await show('/work/a/x.md');
    const toggle = byLabel(sidebar(), 'Sidebar compact');
    await click(toggle);
    expect(localStorage.getItem('tl.sidebar.pinned')).toBe('1');
    expect(sidebar().dataset.tlSidebar).toBe('rail');
  });

  it('takes a page without a width yet (the window still hidden) as wide, and follows the real width', async () => {
    const width = window.innerWidth;
    window.matchMedia = vi.fn((query: string) => ({
      matches: window.innerWidth <= 640,
      media: query,
      addEventListener: () => {},
      removeEventListener: () => {},
    })) as unknown as typeof window.matchMedia;
    try {
      window.innerWidth = 0;
      await show('/work/a/x.md');
      expect(sidebar().dataset.tlSidebar).toBe('expanded');
      window.innerWidth = 500;
      await act(async () => window.dispatchEvent(new Event('resize')));
      expect(sidebar().dataset.tlSidebar).toBe('rail');
      expect(collapsedCalls()).toEqual([false, true]);
    } finally {
      window.innerWidth = width;
    }
  });
});

describe('width', () => {
  it.each([
    [null, 256],
    ['300', 300],
    ['1000', 420],
    ['100', 224],
    ['wide', 256],
    ['', 256],
  ])('stored %j gives %i px', async (stored, width) => {
    if (stored !== null) localStorage.setItem('tl.sidebar.width', stored);
    await show();
    expect(sidebar().style.width).toBe(`${width}px`);
    expect(byLabel(sidebar(), 'Resize sidebar').getAttribute('aria-valuenow')).toBe(String(width));
  });

  const pointer = async (target: EventTarget, type: string, clientX: number) => {
    await act(async () => void target.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, button: 0, clientX })));
  };

  it('follows the dragged edge within its limits, stores it on release, and collapses below 80 px keeping the width', async () => {
    await show('/work/a/x.md');
    const handle = byLabel(sidebar(), 'Resize sidebar');
    await pointer(handle, 'pointerdown', 256);
    expect(document.body.style.cursor).toBe('col-resize');
    await pointer(window, 'pointermove', 600);
    expect(sidebar().style.width).toBe('420px');
    await pointer(window, 'pointermove', 330.4);
    expect(sidebar().style.width).toBe('330.4px');
    await pointer(window, 'pointerup', 330.4);
    expect(localStorage.getItem('tl.sidebar.width')).toBe('330');
    expect(sidebar().style.width).toBe('330px');
    expect(document.body.style.cursor).toBe('');

    await pointer(byLabel(sidebar(), 'Resize sidebar'), 'pointerdown', 330);
    await pointer(window, 'pointermove', 200);
    expect(sidebar().style.width).toBe('224px');
    await pointer(window, 'pointermove', 70);
    await flush();
    expect(sidebar().dataset.tlSidebar).toBe('rail');
    expect(localStorage.getItem('tl.sidebar.pinned')).toBe('0');
    expect(localStorage.getItem('tl.sidebar.width')).toBe('330');

    await click(byLabel(sidebar(), 'Show sidebar'));
    expect(sidebar().style.width).toBe('330px');
  });
});

describe('recent and pinned', () => {
  it('lists recent files, opens one, and clears them', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    onTestFinished(() => void vi.useRealTimers());
    const exit = () => act(async () => void vi.advanceTimersByTime(POPUP_EXIT_MS));
    recent = [
      { path: '/work/plan.txt', display_name: 'plan.txt', format: 'txt' },
      { path: '/work/b/y.md', display_name: 'y.md', format: 'md' },
    ];
    await show('/work/a/x.md');
    await click(byLabel(sidebar(), 'Recent documents'));
    await flush();
    const list = menu('recent')!;
    expect(list.getAttribute('aria-label')).toBe('Recent documents');
    expect([...list.querySelectorAll('[data-tl-recent]')].map((el) => el.getAttribute('title'))).toEqual(['plan.txt', 'y.md']);

    await click(list.querySelector('[data-tl-recent="/work/b/y.md"]')!.closest('[role="menuitem"]'));
    await flush();
    await exit();
    expect(menu('recent')).toBeNull();
    expect(ws.getState().activePath).toBe('/work/b/y.md');
    expect(backend.calls('grant_known_file_token')).toEqual([['grant_known_file_token', { token: '/work/b/y.md' }]]);

    await click(byLabel(sidebar(), 'Recent documents'));
    await flush();
    await click(menuItem(menu('recent')!, 'Clear recent files'));
    await flush();
    await exit();
    expect(backend.calls('clear_recent')).toHaveLength(1);
    expect(ws.getState().recent).toEqual([]);
    await click(byLabel(sidebar(), 'Recent documents'));
    await flush();
    expect(menu('recent')!.textContent).toContain('Nothing yet.');
  });

  it('pins from the star, lists pinned tabs first and unpins', async () => {
    await show('/work/a/x.md', '/work/b/y.md');
    const order = () => [...sidebar().querySelectorAll<HTMLElement>('[data-tl-tab]')].map((el) => el.dataset.tlTab);
    expect(order()).toEqual(['/work/a/x.md', '/work/b/y.md']);
    const star = byLabel(sidebar(), 'Pin y');
    expect(star.getAttribute('title')).toBe('Pin');
    await click(star);
    await flush();
    expect(backend.calls('toggle_pin').map(([, args]) => (args as { path: string }).path)).toEqual(['/work/b/y.md']);
    expect(order()).toEqual(['/work/b/y.md', '/work/a/x.md']);
    expect(byLabel(sidebar(), 'Unpin y').getAttribute('title')).toBe('Unpin');
    await click(byLabel(sidebar(), 'Unpin y'));
    await flush();
    expect(order()).toEqual(['/work/a/x.md', '/work/b/y.md']);
  });
});

describe('filter', () => {
  it('appears from five documents and matches title or path in any case; Escape empties it', async () => {
    await show('/work/a/x.md', '/work/b/y.md', '/work/README.md', '/work/docs/readme-old.txt');
    expect(sidebar().querySelector('[data-tl-sidebar-filter]')).toBeNull();
    await act(async () => void (await ws.open('/work/plan.txt')));
    const input = byLabel<HTMLInputElement>(sidebar(), 'Filter open documents');
    expect(input.placeholder).toBe('Filter names…');
    await typeInto(input, 'READ');
    const shown = () => [...sidebar().querySelectorAll<HTMLElement>('[data-tl-tab]')].map((el) => el.dataset.tlTab);
    expect(shown()).toEqual(['/work/README.md', '/work/docs/readme-old.txt']);
    await typeInto(input, 'zzz');
    expect(sidebar().textContent).toContain('No matches.');
    await act(async () => void input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })));
    expect(input.value).toBe('');
    expect(shown()).toHaveLength(5);
  });
});

describe('tab context menu', () => {
  let copied: string[];
  let toasts: Toast[];
  let unsubscribe: () => void;
  let fail: boolean;

  beforeEach(() => {
    copied = [];
    toasts = [];
    fail = false;
    unsubscribe = subscribeToasts((t) => toasts.push(t));
    Object.defineProperty(navigator, 'clipboard', {
      configurable: true,
      value: {
        writeText: vi.fn(async (text: string) => {
          if (fail) throw new Error('denied');
          copied.push(text);
        }),
      },
    });
  });
  afterEach(() => {
    unsubscribe();
    Reflect.deleteProperty(navigator, 'clipboard');
  });

  const openMenu = async (path: string) => {
    const row = sidebar().querySelector(`[data-tl-tab="${path}"] button`)!;
    await act(async () => void row.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: 40, clientY: 60 })));
    await flush();
    return menu('tab')!;
  };
  const run = async (path: string, item: string) => {
    await click(menuItem(await openMenu(path), item));
    await flush();
  };

  it.each([
    ['Copy Path', '/work/a/x.md'],
    ['Copy Relative Path', 'a/x.md'],
    ['Copy File Name', 'x.md'],
    ['Copy Folder Path', '/work/a'],
    ['Copy Breadcrumbs Path', 'work > a > x.md'],
  ])('%s copies %j', async (item, text) => {
    await show('/work/a/x.md', '/work/b/y.md');
    await run('/work/a/x.md', item);
    expect(copied).toEqual([text]);
    expect(toasts.map((t) => [t.message, t.kind])).toEqual([['Copied to clipboard', 'success']]);
  });

  it('copies the file name as the relative path when it is the only open file', async () => {
    await show('/work/a/x.md');
    await run('/work/a/x.md', 'Copy Relative Path');
    expect(copied).toEqual(['x.md']);
  });

  it('says so when the clipboard refuses', async () => {
    fail = true;
    await show('/work/a/x.md');
    await run('/work/a/x.md', 'Copy File Name');
    expect(toasts.map((t) => [t.message, t.kind])).toEqual([["Couldn't copy to clipboard", 'error']]);
  });

  it('offers the URL and no file actions on a URL tab, and runs the tab actions', async () => {
    await show('/work/a/x.md');
    await act(async () => void ws.openLiveUrl('https://example.org/page'));
    const urlMenu = await openMenu('web:https://example.org/page');
    expect(urlMenu.getAttribute('aria-label')).toMatch(/ tab options$/);
    const items = [...urlMenu.querySelectorAll('[role="menuitem"]')].map((el) => el.textContent);
    expect(items).toEqual(['Open', 'Close', 'Close all', 'Copy URL']);
    await click(menuItem(urlMenu, 'Copy URL'));
    await flush();
    expect(copied).toEqual(['https://example.org/page']);

    const fileMenu = await openMenu('/work/a/x.md');
    expect(fileMenu.getAttribute('aria-label')).toBe('x tab options');
    expect([...fileMenu.querySelectorAll('[role="menuitem"]')].map((el) => el.textContent)).toEqual([
      'Open', 'Close', 'Close all', 'Pin', 'Copy Path', 'Copy Relative Path', 'Copy File Name', 'Copy Folder Path', 'Copy Breadcrumbs Path', 'Reveal in File Explorer',
    ]);
    await click(menuItem(fileMenu, 'Reveal in File Explorer'));
    await flush();
    expect(backend.calls('reveal_in_file_explorer')).toEqual([['reveal_in_file_explorer', { path: '/work/a/x.md' }]]);
    await run('/work/a/x.md', 'Pin');
    expect(ws.getState().pinned.has('/work/a/x.md')).toBe(true);
    await run('/work/a/x.md', 'Close');
    expect(ws.getState().openDocs.map((d) => d.path)).toEqual(['web:https://example.org/page']);
  });

  it.each([
    ['rows', '1'],
    ['rail', '0'],
  ])('opens from the keyboard on a tab (%s), takes focus, and gives it back to the tab on Escape', async (_variant, stored) => {
    localStorage.setItem('tl.sidebar.pinned', stored);
    await show('/work/a/x.md', '/work/b/y.md');
    const tab = sidebar().querySelector<HTMLButtonElement>('[data-tl-tab="/work/a/x.md"] button')!;
    await act(async () => tab.focus());
    const key = new KeyboardEvent('keydown', { key: 'F10', shiftKey: true, bubbles: true, cancelable: true });
    await act(async () => void tab.dispatchEvent(key));
    await flush();
    expect(key.defaultPrevented).toBe(true);
    expect(menu('tab')!.getAttribute('aria-label')).toBe('x tab options');
    expect(document.activeElement?.textContent).toBe('Open');
    vi.useFakeTimers();
    try {
      await act(async () => void window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true })));
      await act(async () => vi.advanceTimersByTime(POPUP_EXIT_MS));
    } finally {
      vi.useRealTimers();
    }
    expect(menu('tab')).toBeNull();
    expect(document.activeElement).toBe(tab);
  });
});

describe('rail close button', () => {
  const closeButton = () => document.querySelector<HTMLButtonElement>('[data-tl-rail-close]');
  const badge = (title: string) => byLabel<HTMLButtonElement>(sidebar(), title);

  beforeEach(() => {
    localStorage.setItem('tl.sidebar.pinned', '0');
  });

  it('floats beside a pointed badge, moves to the next one, and closes its document on a press', async () => {
    await show('/work/a/x.md', '/work/b/y.md');
    await act(async () => void badge('x').parentElement!.dispatchEvent(new MouseEvent('pointerover', { bubbles: true })));
    expect(closeButton()?.getAttribute('aria-label')).toBe('Close x from sidebar');
    expect(closeButton()?.getAttribute('title')).toBe('Close x');
    await act(async () => void badge('y').parentElement!.dispatchEvent(new MouseEvent('pointerover', { bubbles: true })));
    expect(closeButton()?.dataset.tlRailClose).toBe('/work/b/y.md');

    await act(async () => void closeButton()!.dispatchEvent(new MouseEvent('pointerdown', { bubbles: true, cancelable: true, button: 0 })));
    await flush();
    expect(ws.getState().openDocs.map((d) => d.path)).toEqual(['/work/a/x.md']);
    expect(closeButton()).toBeNull();
  });

  it('hides a moment after the pointer leaves, but not while it is over the button', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    onTestFinished(() => void vi.useRealTimers());
    await show('/work/a/x.md');
    const row = badge('x').parentElement!;
    await act(async () => void row.dispatchEvent(new MouseEvent('pointerover', { bubbles: true })));
    await act(async () => void row.dispatchEvent(new MouseEvent('pointerout', { bubbles: true, relatedTarget: closeButton() })));
    await act(async () => void vi.advanceTimersByTime(200));
    expect(closeButton()).not.toBeNull();
    await act(async () => void row.dispatchEvent(new MouseEvent('pointerout', { bubbles: true, relatedTarget: document.body })));
    await act(async () => void vi.advanceTimersByTime(59));
    expect(closeButton()).not.toBeNull();
    await act(async () => void vi.advanceTimersByTime(1));
    expect(closeButton()).toBeNull();
  });

  it('is reached with Tab from a focused badge, closes with Enter, and Escape returns to the badge', async () => {
    await show('/work/a/x.md', '/work/b/y.md');
    await act(async () => badge('x').focus());
    expect(closeButton()?.dataset.tlRailClose).toBe('/work/a/x.md');
    await act(async () => void badge('x').dispatchEvent(new KeyboardEvent('keydown', { key: 'Tab', bubbles: true, cancelable: true })));
    expect(document.activeElement).toBe(closeButton());
    await act(async () => void closeButton()!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true })));
    expect(closeButton()).toBeNull();
    expect(document.activeElement).toBe(badge('x'));

    await act(async () => {
      badge('y').focus();
    });
    await act(async () => void badge('y').dispatchEvent(new KeyboardEvent('keydown', { key: 'Tab', bubbles: true, cancelable: true })));
    await act(async () => void closeButton()!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true })));
    await flush();
    expect(ws.getState().openDocs.map((d) => d.path)).toEqual(['/work/a/x.md']);
  });

  it('goes on from the button to the next badge with Tab, and past the last one to what follows the rail', async () => {
    await show('/work/a/x.md', '/work/b/y.md');
    const tab = (target: Element) => {
      const event = new KeyboardEvent('keydown', { key: 'Tab', bubbles: true, cancelable: true });
      target.dispatchEvent(event);
      return event;
    };
    await act(async () => badge('x').focus());
    await act(async () => void tab(badge('x')));
    expect(document.activeElement).toBe(closeButton());
    await act(async () => void tab(closeButton()!));
    expect(document.activeElement).toBe(badge('y'));
    await act(async () => void tab(badge('y')));
    expect(closeButton()?.dataset.tlRailClose).toBe('/work/b/y.md');
    // From the last badge's button the browser's own Tab order takes over.
    let last: KeyboardEvent | null = null;
    await act(async () => void (last = tab(closeButton()!)));
    expect(last!.defaultPrevented).toBe(false);
  });
});
