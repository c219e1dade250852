import { act, createElement, StrictMode, type ReactNode } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { CRASH_TEXT, ErrorBoundary } from '../ErrorBoundary';
import { EncodingBanner } from './frames';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let container: HTMLElement;

async function show(node: ReactNode) {
  await act(async () => root.render(createElement(StrictMode, null, node)));
}

beforeEach(() => {
  container = document.createElement('div');
  document.body.appendChild(container);
  root = createRoot(container);
});

afterEach(async () => {
  await act(async () => root.unmount());
  container.remove();
});

it.each([
  [false, 'UTF-8', null],
  [false, undefined, null],
  [
    false,
    'windows-1252',
    'Detected windows-1252 encoding. Tessel preserves it when you save (it switches to UTF-8 only if you add characters that encoding can’t represent).',
  ],
  [
    true,
    'Shift_JIS',
    'This file couldn’t be decoded cleanly even after detecting its encoding (Shift_JIS); some bytes were shown as replacement characters. Keep a backup if the exact bytes matter.',
  ],
  [
    true,
    'UTF-8',
    'This file couldn’t be decoded cleanly even after detecting its encoding (UTF-8); some bytes were shown as replacement characters. Keep a backup if the exact bytes matter.',
  ],
])('banner for lossy=%s encoding=%s', async (lossy, encoding, text) => {
  await show(createElement(EncodingBanner, { lossy, encoding }));
  const banner = container.querySelector('[data-tl-encoding-banner]');
  expect(banner?.textContent?.replace(/\s+/g, ' ') ?? null).toBe(text);
});

it('replaces a crashed pane with its message; Reload mounts it afresh and a new document clears it', async () => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  let broken = true;
  function Fragile() {
    if (broken) throw new Error('bad bytes');
    return createElement('p', { 'data-testid': 'pane' }, 'fine');
  }
  const onCrash = vi.fn();
  const boundary = (key: string) => createElement(ErrorBoundary, { label: 'notes.md viewer', resetKey: key, onCrash, children: createElement(Fragile) });
  await show(boundary('/a.md:md'));
  const alert = container.querySelector('[role="alert"]')!;
  expect(alert.textContent).toContain('notes.md viewer crashed');
  expect(alert.textContent).toContain(CRASH_TEXT);
  expect(console.error).toHaveBeenCalledWith('[tessel] notes.md viewer crashed', expect.any(Error), expect.anything());
  expect(onCrash).toHaveBeenCalledWith(expect.objectContaining({ message: 'bad bytes' }));

  // Re-rendering the same document keeps the message; Reload tries again.
  broken = false;
  await show(boundary('/a.md:md'));
  expect(container.querySelector('[role="alert"]')).not.toBeNull();
  await act(async () => (container.querySelector('button') as HTMLButtonElement).click());
  expect(container.querySelector('[data-testid="pane"]')).not.toBeNull();

  broken = true;
  await show(boundary('/a.md:md'));
  expect(container.querySelector('[role="alert"]')).not.toBeNull();
  broken = false;
  await show(boundary('/b.md:md'));
  expect(container.querySelector('[data-testid="pane"]')).not.toBeNull();
});
