import { act, createElement, createRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { click, flush, render, type Rendered } from '../testRender';
import { ContentContextMenu, editableAt } from './ContentMenu';
import { POPUP_EXIT_MS } from './PopupMenu';

let view: Rendered | null = null;
let plane: HTMLElement;
let outside: HTMLElement;

beforeEach(() => {
  plane = document.createElement('main');
  plane.innerHTML = `
    <p id="text">Some words to read</p>
    <textarea id="area">draft text</textarea>
    <div class="cm-content" contenteditable="true"><span id="cm">code</span></div>
    <div contenteditable="true"><span contenteditable="false"><b id="widget">w</b></span></div>
    <input id="box" type="checkbox">`;
  outside = document.createElement('aside');
  document.body.append(plane, outside);
  document.execCommand = vi.fn(() => true);
});

afterEach(async () => {
  await view?.unmount();
  view = null;
  plane.remove();
  outside.remove();
  window.getSelection()?.removeAllRanges();
});

const rightClick = async (target: Element) => {
  const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: 30, clientY: 40 });
  await act(async () => void target.dispatchEvent(event));
  await flush();
  return event;
};
const menu = () => document.querySelector<HTMLElement>('[data-tl-popup="content"]');
const items = () =>
  [...menu()!.querySelectorAll<HTMLButtonElement>('[role="menuitem"]')].map((el) => `${el.textContent}${el.disabled ? ' (disabled)' : ''}`);

it.each([
  ['text', false],
  ['area', true],
  ['cm', true],
  ['widget', false],
  ['box', false],
])('#%s is editable: %s', (id, editable) => {
  expect(editableAt(document.getElementById(id)) !== null).toBe(editable);
});

describe('document actions', () => {
  async function show(copyContents: (() => void) | null = null) {
    const ref = createRef<HTMLElement>();
    (ref as { current: HTMLElement }).current = plane;
    view = await render(createElement(ContentContextMenu, { plane: () => ref.current, onCopyContents: copyContents }));
  }

  it('offers copy and select all on reading text, with copy only for a real selection', async () => {
    await show();
    const event = await rightClick(document.getElementById('text')!);
    expect(event.defaultPrevented).toBe(true);
    expect(menu()!.getAttribute('aria-label')).toBe('Document actions');
    expect(items()).toEqual(['Copy (disabled)', 'Select all']);
  });

  it('offers cut and paste inside an editor and copy contents for text documents', async () => {
    const copy = vi.fn();
    await show(copy);
    const area = document.getElementById('area') as HTMLTextAreaElement;
    area.setSelectionRange(0, 5);
    await rightClick(area);
    expect(items()).toEqual(['Cut', 'Copy', 'Paste', 'Select all', 'Copy contents']);
    await click(menu()!.querySelectorAll('[role="menuitem"]')[0]!);
    expect(document.execCommand).toHaveBeenCalledWith('cut');
    await rightClick(area);
    await click([...menu()!.querySelectorAll('[role="menuitem"]')].at(-1)!);
    expect(copy).toHaveBeenCalledTimes(1);
  });

  it('leaves right clicks outside the content plane alone', async () => {
    await show();
    const event = await rightClick(outside);
    expect(event.defaultPrevented).toBe(false);
    expect(menu()).toBeNull();
  });

  it('selects the whole plane outside editors', async () => {
    await show();
    await rightClick(document.getElementById('text')!);
    await click([...menu()!.querySelectorAll('[role="menuitem"]')].find((el) => el.textContent === 'Select all')!);
    expect(window.getSelection()!.toString()).toContain('Some words to read');
  });

  it.each([
    ['the menu key', { key: 'ContextMenu' }],
    ['Shift+F10', { key: 'F10', shiftKey: true }],
  ])('opens from the keyboard with %s, takes focus, runs in the editor and gives focus back', async (_name, init) => {
    vi.useFakeTimers();
    try {
      await show();
      const area = document.getElementById('area') as HTMLTextAreaElement;
      area.focus();
      area.setSelectionRange(0, 5);
      const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
      await act(async () => void area.dispatchEvent(event));
      expect(event.defaultPrevented).toBe(true);
      expect(items()).toEqual(['Cut', 'Copy', 'Paste', 'Select all']);
      expect(document.activeElement?.textContent).toBe('Cut');

      const copy = [...menu()!.querySelectorAll<HTMLButtonElement>('[role="menuitem"]')][1]!;
      copy.focus();
      document.execCommand = vi.fn(() => {
        // The edit command acts where the focus is.
        expect(document.activeElement).toBe(area);
        return true;
      });
      await act(async () => void copy.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true })));
      expect(document.execCommand).toHaveBeenCalledWith('copy');
      await act(async () => vi.advanceTimersByTime(POPUP_EXIT_MS));
      expect(menu()).toBeNull();
      expect(document.activeElement).toBe(area);
    } finally {
      vi.useRealTimers();
    }
  });

  it('leaves the menu key alone outside the content plane', async () => {
    await show();
    const button = document.createElement('button');
    outside.append(button);
    button.focus();
    const event = new KeyboardEvent('keydown', { key: 'ContextMenu', bubbles: true, cancelable: true });
    await act(async () => void button.dispatchEvent(event));
    expect(event.defaultPrevented).toBe(false);
    expect(menu()).toBeNull();
  });
});
