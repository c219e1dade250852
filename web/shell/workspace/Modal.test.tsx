import { act, createElement } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { Modal, MODAL_EXIT_MS } from './Modal';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
  document.body.replaceChildren();
});

it('takes focus, keeps Tab inside, leaves after its exit on Escape and gives focus back', async () => {
  const opener = document.createElement('button');
  document.body.appendChild(opener);
  opener.focus();
  const onClose = vi.fn();
  const container = document.createElement('div');
  document.body.appendChild(container);
  const root = createRoot(container);
  const body = [createElement('button', { key: 'a' }, 'First'), createElement('button', { key: 'b' }, 'Last')];
  await act(async () => root.render(createElement(Modal, { name: 'test', title: 'Question', onClose, children: body })));

  const panel = document.querySelector('[data-tl-dialog="test"]')!;
  const [first, last] = [...panel.querySelectorAll('button')];
  expect(document.activeElement).toBe(first);
  const tab = (shiftKey = false) =>
    act(async () => {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Tab', shiftKey, bubbles: true, cancelable: true }));
    });
  await tab();
  expect(document.activeElement).toBe(last);
  await tab();
  expect(document.activeElement).toBe(first);
  await tab(true);
  expect(document.activeElement).toBe(last);

  await act(async () => {
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));
  });
  expect(onClose).not.toHaveBeenCalled();
  await act(async () => vi.advanceTimersByTime(MODAL_EXIT_MS));
  expect(onClose).toHaveBeenCalledTimes(1);

  await act(async () => root.unmount());
  expect(document.activeElement).toBe(opener);
});
