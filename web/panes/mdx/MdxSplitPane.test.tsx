// The pane around the frame: the preview's states, the error cards, the messages it takes from its
// frame only, find while a document is rendered, and the source drawer's MDX names.
import { act, StrictMode } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { SearchProvider } from '../../shell/find/types';
import { DEFAULT_SETTINGS, SETTINGS_KEY, SettingsProvider } from '../../shell/settings';
import type { MdxSplitPaneProps } from '../../shell/services';
import type { CompileResult } from './compile';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const compiler = vi.hoisted(() => ({ next: null as CompileResult | null, sources: [] as string[] }));
vi.mock('./compile', () => ({
  compileMdx: vi.fn(async (source: string) => {
    compiler.sources.push(source);
    return compiler.next;
  }),
}));
const logged = vi.hoisted(() => vi.fn());
vi.mock('../../shell/services', async (importOriginal) => ({ ...(await importOriginal<object>()), logEvent: logged }));

const { MdxSplitPane } = await import('./MdxSplitPane');

const OK: CompileResult = { ok: true, entryId: 'https://mdx-modules.invalid/docs/a.mdx', modules: {} };

let root: Root | null = null;
let container: HTMLElement | null = null;

beforeEach(() => {
  vi.useFakeTimers();
  compiler.next = OK;
  compiler.sources = [];
  logged.mockClear();
  localStorage.setItem(SETTINGS_KEY, JSON.stringify(DEFAULT_SETTINGS));
});

afterEach(async () => {
  await act(async () => root?.unmount());
  container?.remove();
  vi.useRealTimers();
  localStorage.clear();
});

async function mount(overrides: Partial<MdxSplitPaneProps> = {}) {
  container = document.createElement('div');
  document.body.appendChild(container);
  root = createRoot(container);
  const providers: (SearchProvider | null)[] = [];
  const props: MdxSplitPaneProps = {
    text: '# Hello',
    documentPath: '/docs/a.mdx',
    subscribeEdits: () => () => {},
    getEditSnapshot: () => undefined,
    showSource: false,
    onChange: vi.fn(),
    onSave: vi.fn(),
    registerSearchProvider: (provider) => void providers.push(provider),
    findBar: null,
    onOpenPath: vi.fn(),
    onImportGranted: vi.fn(),
    active: true,
    ...overrides,
  };
  await act(async () =>
    root!.render(
      <StrictMode>
        <SettingsProvider>
          <MdxSplitPane {...props} />
        </SettingsProvider>
      </StrictMode>,
    ),
  );
  const frame = container.querySelector('iframe')!;
  // The frame loads (jsdom runs none of its scripts); then the compile after the pause.
  await act(async () => {
    frame.dispatchEvent(new Event('load'));
  });
  await act(async () => {
    await vi.advanceTimersByTimeAsync(200);
  });
  const sessionId = /var SESSION = "([^"]+)"/.exec(frame.getAttribute('srcdoc')!)![1];
  const fromFrame = (data: Record<string, unknown>, source: unknown = frame.contentWindow) =>
    act(async () => {
      window.dispatchEvent(new MessageEvent('message', { data: { sessionId, ...data }, source: source as Window }));
    });
  const card = () => container!.querySelector('[data-tl-mdx-error]');
  return { frame, providers, fromFrame, card, sessionId };
}

describe('MDX pane', () => {
  it('builds a sandboxed frame that admits only its own scripts', async () => {
    const { frame } = await mount();
    expect(frame.getAttribute('sandbox')).toBe('allow-scripts allow-modals');
    expect(frame.title).toBe('MDX preview');
    const page = new DOMParser().parseFromString(frame.getAttribute('srcdoc')!, 'text/html');
    const policy = page.querySelector('meta[http-equiv="Content-Security-Policy"]')!.getAttribute('content')!;
    const nonce = /'nonce-([0-9a-f]+)'/.exec(policy)![1];
    expect(policy).toMatch(/^default-src 'none'; script-src 'nonce-[0-9a-f]{32}' 'unsafe-eval';/);
    expect([...page.scripts].map((script) => script.nonce || script.getAttribute('nonce'))).toEqual([nonce, nonce]);
    expect(page.getElementById('root')).not.toBeNull();
  });

  it('explains a refused import on the error card and logs it', async () => {
    compiler.next = { ok: false, error: { kind: 'bare-import', message: 'MDX cannot import "lodash" — bare package imports are not allowed. Use a relative path inside the opened file\'s folder.', line: 1, column: 1 } };
    const { card, providers } = await mount();
    expect(card()!.getAttribute('data-tl-mdx-error')).toBe('bare-import');
    expect(card()!.textContent).toBe(
      'Bare import not alloweda.mdxMDX cannot import "lodash" — bare package imports are not allowed. Use a relative path inside the opened file\'s folder.line 1:col 1Hint: import relative files only — like ./Chart.jsx or ../shared/Footer.tsx.',
    );
    expect(logged).toHaveBeenCalledWith('mdx:compile-error', expect.stringMatching(/^bare-import: MDX cannot import "lodash"/));
    // Nothing is rendered, so nothing can be found.
    expect(providers.filter(Boolean)).toEqual([]);
  });

  it('takes runtime errors from its frame only, and offers find while the document renders', async () => {
    const { fromFrame, card, providers, sessionId } = await mount();
    expect(providers.at(-1)?.kind).toBe('markdown-preview');

    await fromFrame({ type: 'tessel:mdx-runtime-error', name: 'EventHandlerError', message: 'boom' }, window);
    await fromFrame({ type: 'tessel:mdx-runtime-error', name: 'EventHandlerError', message: 'boom', sessionId: `${sessionId}x` });
    expect(card()).toBeNull();

    await fromFrame({ type: 'tessel:mdx-runtime-error', name: 'EventHandlerError', message: 'boom', stack: '' });
    expect(card()!.getAttribute('data-tl-mdx-error')).toBe('internal');
    expect(card()!.textContent).toContain('MDX runtime errora.mdxEventHandlerError: boom');
    expect(logged).toHaveBeenCalledWith('mdx:runtime-error', 'EventHandlerError: boom');
    expect(providers.at(-1)).toBeNull();
  });

  it('names its divider for MDX in the source view', async () => {
    const { providers } = await mount({ showSource: true });
    expect(container!.querySelector('[role="separator"]')!.getAttribute('aria-label')).toBe('Resize MDX source drawer');
    // The drawer's editor answers find in the source view, not the preview.
    expect(providers.filter((provider) => provider?.kind === 'markdown-preview')).toEqual([]);
  });
});
