import { act, createElement } from 'react';
import { afterEach, beforeEach, expect, it } from 'vitest';
import { press, render, type Rendered } from '../testRender';
import { subscribeToasts, type Toast } from '../toasts';
import { DISTRACTION_FREE_CLASS, distractionFreeMessage, useDistractionFree, type DistractionFree } from './distractionFree';

let view: Rendered | null = null;
let toasts: Toast[];
let unsubscribe: () => void;
let mode: DistractionFree;
let dialogOpen: boolean;

function Probe() {
  mode = useDistractionFree({ canLeaveWithEscape: () => !dialogOpen });
  return createElement('div', { className: mode.className });
}

beforeEach(async () => {
  toasts = [];
  dialogOpen = false;
  unsubscribe = subscribeToasts((t) => toasts.push(t));
  view = await render(createElement(Probe));
});

afterEach(async () => {
  unsubscribe();
  await view?.unmount();
});

it.each([
  [false, 'Distraction-free — press Esc or Ctrl+Shift+F to exit'],
  [true, 'Distraction-free — press esc or ⌘+⇧+F to exit'],
])('names the keys for the platform (mac: %s)', (mac, text) => {
  expect(distractionFreeMessage(mac)).toBe(text);
});

it('enters with one info toast, toggles off, and leaves with Escape unless a dialog owns it', async () => {
  await act(async () => mode.toggle());
  expect(mode.active).toBe(true);
  expect(view!.container.firstElementChild!.className).toBe(DISTRACTION_FREE_CLASS);
  expect(toasts.map((t) => t.kind)).toEqual(['info']);
  await act(async () => mode.toggle());
  expect(mode.active).toBe(false);
  expect(toasts).toHaveLength(1);

  await act(async () => mode.toggle());
  dialogOpen = true;
  await press(window, 'Escape');
  expect(mode.active).toBe(true);
  dialogOpen = false;
  await press(window, 'Escape');
  expect(mode.active).toBe(false);
  expect(view!.container.firstElementChild!.className).toBe('');
});
