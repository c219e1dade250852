import { act } from 'react';
import { createElement } from 'react';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { render, type Rendered } from './testRender';
import { toast } from './toasts';
import { Toasts } from './Toasts';

let view: Rendered | null = null;

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(async () => {
  await view?.unmount();
  view = null;
  vi.useRealTimers();
});

const shownToasts = () =>
  [...document.querySelectorAll('[data-tl-toast]')].map((el) => [el.getAttribute('data-tl-toast'), el.textContent?.replace('✕', '')]);

it('shows at most four, newest last, each kind with its role and lifetime', async () => {
  view = await render(createElement(Toasts));
  await act(async () => {
    toast('one');
    toast('two', 'success');
    toast('three', 'error');
    toast('four');
    toast('five');
  });
  expect(shownToasts()).toEqual([
    ['success', 'two'],
    ['error', 'three'],
    ['info', 'four'],
    ['info', 'five'],
  ]);
  expect(document.querySelector('[data-tl-toast="error"]')?.getAttribute('role')).toBe('alert');
  expect(document.querySelector('[data-tl-toast="info"]')?.getAttribute('role')).toBe('status');

  // Info and success leave after 3 s (plus the exit), errors stay until 6 s.
  await act(async () => vi.advanceTimersByTime(3000 + 150));
  expect(shownToasts()).toEqual([['error', 'three']]);
  await act(async () => vi.advanceTimersByTime(3000));
  expect(shownToasts()).toEqual([]);
});

it('dismisses a toast from its button after the exit animation', async () => {
  view = await render(createElement(Toasts));
  await act(async () => {
    toast('saved', 'success');
  });
  const button = document.querySelector<HTMLButtonElement>('button[aria-label="Dismiss notification"]')!;
  await act(async () => button.click());
  expect(document.querySelector('[data-tl-toast]')?.className).toContain('tl-toast-exit');
  await act(async () => vi.advanceTimersByTime(150));
  expect(shownToasts()).toEqual([]);
});
