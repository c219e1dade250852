import { act, createElement, useRef } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cycleFocus, useDialogKeys, type DialogKeysOptions } from './dialogKeys';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const roots: Root[] = [];
afterEach(async () => {
  for (const root of roots.splice(0)) await act(async () => root.unmount());
  document.body.replaceChildren();
});

describe('cycleFocus', () => {
  const items = ['a', 'b', 'c'].map((id) => Object.assign(document.createElement('button'), { id }));
  const outside = document.createElement('button');
  it.each([
    ['a', false, 'b'],
    ['c', false, 'a'],
    ['a', true, 'c'],
    ['b', true, 'a'],
    ['outside', false, 'a'],
    ['outside', true, 'c'],
  ])('from %s (back: %s) goes to %s', (from, back, to) => {
    const current = from === 'outside' ? outside : items.find((item) => item.id === from)!;
    expect(cycleFocus(items, current, back)?.id).toBe(to);
  });
  it('has nowhere to go in an empty dialog', () => {
    expect(cycleFocus([], outside, false)).toBeNull();
  });
});

function Dialog(props: Omit<DialogKeysOptions, 'onEscape'> & { onEscape(): void }) {
  const panel = useRef<HTMLDivElement>(null);
  useDialogKeys(panel, props);
  return createElement(
    'div',
    { ref: panel, role: 'dialog' },
    createElement('button', { id: 'one' }, 'One'),
    createElement('input', { id: 'two', 'data-first': '' }),
    createElement('button', { id: 'three', disabled: true }, 'Three'),
  );
}

async function mount(props: Parameters<typeof Dialog>[0]): Promise<{ root: Root; render(next: Parameters<typeof Dialog>[0]): Promise<void> }> {
  const host = document.createElement('div');
  document.body.appendChild(host);
  const root = createRoot(host);
  roots.push(root);
  const render = async (next: Parameters<typeof Dialog>[0]) => act(async () => root.render(createElement(Dialog, next)));
  await render(props);
  return { root, render };
}

function opener(): HTMLButtonElement {
  const button = document.createElement('button');
  document.body.appendChild(button);
  button.focus();
  return button;
}

const key = (target: EventTarget, name: string, init: KeyboardEventInit = {}) => {
  const event = new KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true, ...init });
  target.dispatchEvent(event);
  return event;
};

describe('useDialogKeys', () => {
  it('focuses the named element, cycles Tab over enabled controls, and takes Escape before anything behind it', async () => {
    const back = opener();
    const onEscape = vi.fn();
    const behind = vi.fn();
    window.addEventListener('keydown', behind);
    const { root } = await mount({ onEscape, initialFocus: '[data-first]' });
    expect(document.activeElement?.id).toBe('two');
    key(document.activeElement!, 'Tab');
    expect(document.activeElement?.id).toBe('one');
    key(document.activeElement!, 'Tab', { shiftKey: true });
    expect(document.activeElement?.id).toBe('two');
    // Shift+Tab as WebKitGTK reports it: no key name, the physical key only.
    key(document.activeElement!, 'Unidentified', { shiftKey: true, code: 'Tab' });
    expect(document.activeElement?.id).toBe('one');
    expect(key(document.activeElement!, 'Escape').defaultPrevented).toBe(true);
    expect(onEscape).toHaveBeenCalledTimes(1);
    expect(behind.mock.calls.map(([event]) => (event as KeyboardEvent).key)).not.toContain('Escape');
    window.removeEventListener('keydown', behind);
    await act(async () => root.unmount());
    expect(document.activeElement).toBe(back);
  });

  it('gives focus back when it closes, unless something else took it meanwhile', async () => {
    opener();
    const { root } = await mount({ onEscape: () => {} });
    const elsewhere = document.createElement('input');
    document.body.appendChild(elsewhere);
    elsewhere.focus();
    await act(async () => root.unmount());
    expect(document.activeElement).toBe(elsewhere);
  });

  it('hands its return target to a dialog opened from inside it that outlives it', async () => {
    // A palette command opens a dialog while the palette is still playing its exit.
    const back = opener();
    const palette = await mount({ onEscape: () => {} });
    const dialog = await mount({ onEscape: () => {} });
    await act(async () => palette.root.unmount());
    expect(document.activeElement?.closest('[role="dialog"]')).not.toBeNull();
    await act(async () => dialog.root.unmount());
    expect(document.activeElement).toBe(back);
  });

  it('in bubble mode leaves Escape to a control inside that used it', async () => {
    const onEscape = vi.fn();
    await mount({ onEscape, escape: 'bubble' });
    const input = document.getElementById('two')!;
    const consume = (event: Event) => event.preventDefault();
    input.addEventListener('keydown', consume);
    key(input, 'Escape');
    expect(onEscape).not.toHaveBeenCalled();
    input.removeEventListener('keydown', consume);
    key(input, 'Escape');
    expect(onEscape).toHaveBeenCalledTimes(1);
  });

  it('holds focus inside while active and lets go (restoring it) once inactive', async () => {
    const back = opener();
    const onEscape = vi.fn();
    const { render } = await mount({ onEscape, holdFocus: true });
    back.focus();
    expect(document.activeElement?.id).toBe('one');
    await render({ onEscape, holdFocus: true, active: false });
    expect(document.activeElement).toBe(back);
    key(back, 'Escape');
    expect(onEscape).not.toHaveBeenCalled();
  });
});
