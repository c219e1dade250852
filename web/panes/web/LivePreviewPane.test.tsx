import { afterEach, expect, it } from 'vitest';
import { render, type Rendered } from '../../shell/testRender';
import type { OpenDocument } from '../../shell/services';
import LivePreviewPane, { WEB_SANDBOX } from './LivePreviewPane';

// The document has no layout here: the frame's width is never measured.
class Unobserved {
  observe() {}
  disconnect() {}
}
globalThis.ResizeObserver ??= Unobserved as unknown as typeof ResizeObserver;
globalThis.PerformanceObserver ??= Unobserved as unknown as typeof PerformanceObserver;

let shown: Rendered | null = null;
afterEach(async () => {
  await shown?.unmount();
  shown = null;
});

const tab = (url?: string): OpenDocument =>
  ({ path: `web:${url ?? ''}`, displayName: 'Web', format: 'web', content: '', tabKey: 'tab:1', ...(url ? { web: { kind: 'url', url } } : {}) }) as OpenDocument;

it.each([
  ['a tab without its address', undefined, 'Preview unavailable', 'This tab is missing its web session metadata.'],
  ["the app's own origin", `${window.location.origin}/index.html`, 'Tessel cannot frame itself', 'Open a different localhost app or port.'],
])('%s is not framed', async (_name, url, title, text) => {
  shown = await render(<LivePreviewPane doc={tab(url)} active />);
  expect(shown.container.querySelector('iframe')).toBeNull();
  expect(shown.container.querySelector('h2')!.textContent).toBe(title);
  expect(shown.container.querySelector('p')!.textContent).toBe(text);
});

it('frames another address in its sandbox, under the address bar', async () => {
  shown = await render(<LivePreviewPane doc={tab('http://127.0.0.1:5173/app/')} active />);
  const frame = shown.container.querySelector('iframe')!;
  expect(frame.getAttribute('src')).toBe('http://127.0.0.1:5173/app/');
  expect(frame.getAttribute('sandbox')).toBe(WEB_SANDBOX);
  expect(frame.getAttribute('title')).toBe('Live URL preview');
  expect(shown.container.querySelector('[data-tl-address]')!.textContent).toContain('http://127.0.0.1:5173/app/');
  expect(shown.container.querySelector('button[aria-label="Open DevTools"]')).not.toBeNull();
  expect(shown.container.querySelector('button[aria-label="Back"]')).toBeNull();
});
