import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { press, render, type Rendered } from '../testRender';
import { Dropdown, MenuItem } from './Dropdown';

let view: Rendered | null = null;
afterEach(async () => {
  await view?.unmount();
  view = null;
  document.body.innerHTML = '';
});

async function mouseDown(target: Element) {
  await act(async () => {
    target.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true, button: 0 }));
  });
}

const menu = () => document.querySelector('[role="menu"]');
const items = () => [...document.querySelectorAll<HTMLElement>('[role^="menuitem"]')];

async function renderMenu(options: { disabled?: boolean } = {}) {
  const runs = { save: vi.fn(), saveAs: vi.fn(), wrap: vi.fn() };
  view = await render(
    <>
      <textarea data-doc="" />
      <Dropdown label="File" title="File (Alt+F)" accelerator="F" panelWidth={176} variant="menu" disabled={options.disabled}>
        {(close) => (
          <>
            <MenuItem hint="Ctrl+S" onRun={() => (runs.save(), close())}>Save</MenuItem>
            <MenuItem hint="Ctrl+Shift+S" onRun={() => (runs.saveAs(), close())}>Save As…</MenuItem>
            <MenuItem active onRun={() => (runs.wrap(), close())}>Word wrap</MenuItem>
          </>
        )}
      </Dropdown>
    </>,
  );
  const button = view.container.querySelector<HTMLButtonElement>('[data-tl-dropdown]')!;
  return { runs, button, doc: view.container.querySelector<HTMLTextAreaElement>('textarea')! };
}

describe('Dropdown', () => {
  it('opens on the press without taking focus from the document, and closes on a second press', async () => {
    const { button, doc } = await renderMenu();
    doc.focus();
    await mouseDown(button);
    expect(menu()).not.toBeNull();
    expect(button.getAttribute('aria-expanded')).toBe('true');
    expect(document.activeElement).toBe(doc);
    expect((menu() as HTMLElement).style.width).toBe('176px');
    await mouseDown(button);
    expect(menu()).toBeNull();
  });

  it('moves focus through the items with the arrows, wrapping, and runs the focused one with Enter', async () => {
    const { button, runs, doc } = await renderMenu();
    doc.focus();
    await mouseDown(button);
    await press(doc, 'ArrowUp');
    expect(document.activeElement).toBe(items()[2]);
    await press(document.activeElement!, 'ArrowDown');
    expect(document.activeElement).toBe(items()[0]);
    await press(document.activeElement!, 'ArrowDown');
    expect(document.activeElement).toBe(items()[1]);
    await press(document.activeElement!, 'Enter');
    expect(runs.saveAs).toHaveBeenCalledTimes(1);
    expect(runs.save).not.toHaveBeenCalled();
    expect(menu()).toBeNull();
    // Focus goes back to where it was before the menu took it.
    expect(document.activeElement).toBe(doc);
  });

  it('runs the first item starting with a typed letter, ignoring the check mark', async () => {
    const { button, runs, doc } = await renderMenu();
    await mouseDown(button);
    expect(items()[2]!.textContent).toContain('✓');
    const event = await press(doc, 'w');
    expect(event.defaultPrevented).toBe(true);
    expect(runs.wrap).toHaveBeenCalledTimes(1);
    await mouseDown(button);
    await press(doc, 'S');
    expect(runs.save).toHaveBeenCalledTimes(1);
    expect(runs.saveAs).not.toHaveBeenCalled();
  });

  it('opens with Alt and its letter, and closes on Escape, a press outside or a resize', async () => {
    const { doc } = await renderMenu();
    await press(doc, 'f', { altKey: true, code: 'KeyF' });
    expect(menu()).not.toBeNull();
    await press(doc, 'Escape');
    expect(menu()).toBeNull();

    await press(doc, 'ƒ', { altKey: true, code: 'KeyF' });
    expect(menu()).not.toBeNull();
    await mouseDown(doc);
    expect(menu()).toBeNull();

    await press(doc, 'f', { altKey: true, code: 'KeyF' });
    await act(async () => {
      window.dispatchEvent(new Event('resize'));
    });
    expect(menu()).toBeNull();

    await press(doc, 'f', { altKey: true, ctrlKey: true, code: 'KeyF' });
    expect(menu()).toBeNull();
  });

  it('does not open while disabled', async () => {
    const { button, doc } = await renderMenu({ disabled: true });
    await mouseDown(button);
    await press(doc, 'f', { altKey: true, code: 'KeyF' });
    expect(menu()).toBeNull();
  });

  it('runs an item on the press of the mouse', async () => {
    const { button, runs } = await renderMenu();
    await mouseDown(button);
    await mouseDown(items()[0]!);
    expect(runs.save).toHaveBeenCalledTimes(1);
    expect(menu()).toBeNull();
  });
});
