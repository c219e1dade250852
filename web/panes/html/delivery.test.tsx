import { act, createElement } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import type { HtmlPageBuffer } from '../../shell/services';
import { PAGE_EDIT_DELIVERY_MS, useDeliveredBuffers } from './delivery';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

it('delivers typed page edits after a pause, but loaded pages and applied buffers at once', async () => {
  const seen: (Record<string, HtmlPageBuffer> | undefined)[] = [];
  function Probe({ buffers, nonce }: { buffers: Record<string, HtmlPageBuffer>; nonce: number }) {
    seen.push(useDeliveredBuffers(buffers, nonce) as Record<string, HtmlPageBuffer>);
    return null;
  }
  const container = document.createElement('div');
  const root = createRoot(container);
  const show = (buffers: Record<string, HtmlPageBuffer>, nonce: number) =>
    act(async () => root.render(createElement(Probe, { buffers, nonce })));
  const last = () => seen[seen.length - 1];

  const one = { '/s/a.html': { original: 'a', edited: 'a' } };
  await show(one, 0);
  const typed = { '/s/a.html': { original: 'a', edited: 'ab' } };
  await show(typed, 0);
  expect(last()).toBe(one);
  await act(async () => vi.advanceTimersByTime(PAGE_EDIT_DELIVERY_MS));
  expect(last()).toBe(typed);

  const loaded = { ...typed, '/s/b.html': { original: 'b', edited: 'b' } };
  await show(loaded, 0);
  expect(last()).toBe(loaded);

  const applied = { '/s/a.html': { original: 'x', edited: 'x' }, '/s/b.html': { original: 'b', edited: 'b' } };
  await show(applied, 1);
  expect(last()).toBe(applied);
  await act(async () => root.unmount());
});
