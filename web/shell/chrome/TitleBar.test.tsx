import { act, createElement } from 'react';
import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { installFakeShell, removeFakeShell, type FakeShell } from '../testShell';
import { byLabel, click, flush, render, type Rendered } from '../testRender';
import { TitleBar } from './TitleBar';
import { WindowButtons } from './WindowButtons';

// The bridge loads the shell API lazily; loaded once here, later calls settle within a flush.
beforeAll(async () => {
  await import('../desktop');
});

let shell: FakeShell;
let maximized: boolean;
let view: Rendered | null = null;

beforeEach(() => {
  maximized = false;
  shell = installFakeShell();
  shell.call.mockImplementation(async (name: string) => {
    if (name === 'is_maximized') return maximized;
    if (name === 'toggle_maximize') maximized = !maximized;
    return undefined;
  });
});

afterEach(async () => {
  await view?.unmount();
  view = null;
  removeFakeShell();
});

const button = (name: string) => view!.container.querySelector<HTMLButtonElement>(`[data-tl-window-button="${name}"]`)!;

describe('window buttons', () => {
  it.each([
    ['minimize', 'Minimize', 'minimize'],
    ['close', 'Close', 'close'],
  ])('%s is named "%s" and asks the shell to %s', async (name, label, call) => {
    view = await render(createElement(WindowButtons));
    await flush();
    expect(button(name).getAttribute('aria-label')).toBe(label);
    shell.call.mockClear();
    await click(button(name));
    await flush();
    expect(shell.callNames()).toEqual([call]);
  });

  it('names the middle button after the window state the shell reports, not after its own request', async () => {
    maximized = true;
    view = await render(createElement(WindowButtons));
    await flush();
    expect(button('maximize').getAttribute('aria-label')).toBe('Restore');

    await click(button('maximize'));
    await flush();
    expect(shell.callNames()).toContain('toggle_maximize');
    // The window manager has not answered yet: the button still says what the window is.
    expect(button('maximize').getAttribute('aria-label')).toBe('Restore');
    await act(async () => shell.emit('window-maximized', { maximized: false }));
    expect(button('maximize').getAttribute('aria-label')).toBe('Maximize');

    // The window manager maximises the window on its own (a double click, a keyboard shortcut).
    maximized = true;
    await act(async () => void window.dispatchEvent(new Event('resize')));
    await flush();
    expect(button('maximize').getAttribute('aria-label')).toBe('Restore');
  });

  it('stops listening to the shell when it goes away', async () => {
    view = await render(createElement(WindowButtons));
    await flush();
    expect(shell.listenerCount('window-maximized')).toBe(1);
    await view.unmount();
    view = null;
    expect(shell.listenerCount('window-maximized')).toBe(0);
  });

  it('answers "Maximize" and makes no calls outside the desktop app', async () => {
    removeFakeShell();
    view = await render(createElement(WindowButtons));
    await flush();
    expect(button('maximize').getAttribute('aria-label')).toBe('Maximize');
    await click(button('close'));
    expect(shell.call).not.toHaveBeenCalled();
  });
});

describe('title bar', () => {
  const press = async (target: Element, init: MouseEventInit) => {
    await act(async () => void target.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true, ...init })));
    await flush();
  };

  it('moves the window from its empty space, not from its controls, and maximises on a double click', async () => {
    const menus = createElement('button', { type: 'button' }, 'File');
    view = await render(createElement(TitleBar, { title: 'notes.md', menus, mac: false }));
    const bar = view.container.querySelector('[data-tl-title-bar]')!;
    expect(view.container.querySelector('[data-tl-window-title]')!.textContent).toBe('notes.md');
    await flush();
    shell.call.mockClear();

    await press(bar, { button: 0, detail: 1 });
    expect(shell.call.mock.calls).toEqual([['start_drag', { button: 0 }]]);

    shell.call.mockClear();
    await press(view.container.querySelector('[data-tl-title-menus] button')!, { button: 0, detail: 1 });
    await press(button('minimize'), { button: 0, detail: 1 });
    await press(bar, { button: 2, detail: 1 });
    // The second press of a double click does not start a move.
    await press(bar, { button: 0, detail: 2 });
    expect(shell.call).not.toHaveBeenCalled();

    await act(async () => void bar.dispatchEvent(new MouseEvent('dblclick', { bubbles: true, button: 0 })));
    await flush();
    expect(shell.callNames()).toContain('toggle_maximize');
  });

  it('leaves the window buttons to the system on macOS and makes room for them beside the rail', async () => {
    view = await render(createElement(TitleBar, { title: 'x', mac: true, railMode: true }));
    const bar = view.container.querySelector<HTMLElement>('[data-tl-title-bar]')!;
    expect(view.container.querySelector('[data-tl-window-buttons]')).toBeNull();
    expect([bar.style.height, bar.style.paddingLeft]).toEqual(['32px', '96px']);
    await view.rerender(createElement(TitleBar, { title: 'x', mac: false, railMode: true }));
    expect([bar.style.height, bar.style.paddingLeft]).toEqual(['36px', '12px']);
    expect(byLabel(view.container, 'Close').dataset.tlWindowButton).toBe('close');
  });
});
