import { beforeEach, describe, expect, it, vi } from 'vitest';

const backend = vi.hoisted(() => ({
  grantRelativeFile: vi.fn(async (_doc: string, rel: string): Promise<string | null> => (rel.startsWith('missing') ? null : `/docs/${rel}`)),
  logEvent: vi.fn(),
  openExternal: vi.fn(async () => {}),
}));
vi.mock('../../shell/services', async (importOriginal) => ({ ...(await importOriginal<object>()), ...backend }));

const { classifyLink, followLink } = await import('./links');

describe('links of the preview', () => {
  it.each([
    ['', { kind: 'ignore' }],
    ['#intro', { kind: 'ignore' }],
    ['https://example.com/a', { kind: 'web', url: 'https://example.com/a' }],
    ['//example.com/a', { kind: 'web', url: 'https://example.com/a' }],
    ['ftp://example.com/a', { kind: 'external', target: 'ftp://example.com/a' }],
    ['other.mdx', { kind: 'file', target: 'other.mdx' }],
    ['mailto:ann@example.com', { kind: 'file', target: 'mailto:ann@example.com' }],
  ])('%j', (href, action) => {
    expect(classifyLink(href)).toEqual(action);
  });

  const onOpenPath = vi.fn();
  const onImportGranted = vi.fn();
  const context = { documentPath: '/docs/guide.mdx', onOpenPath, onImportGranted };
  beforeEach(() => {
    onOpenPath.mockClear();
    onImportGranted.mockClear();
    backend.logEvent.mockClear();
  });

  it.each([
    ['other.mdx', false, ['/docs/other.mdx', { background: true }]],
    ['other.mdx#part', false, ['/docs/other.mdx', { background: true }]],
    ['notes.txt', false, ['/docs/notes.txt']],
    ['notes.txt', true, ['/docs/notes.txt', { background: true }]],
  ])('opens %s (new tab: %s) as a tab', async (href, newTab, call) => {
    await followLink(href, newTab, context);
    expect(onImportGranted).toHaveBeenCalledWith('/docs/guide.mdx', call[0]);
    expect(onOpenPath).toHaveBeenCalledExactlyOnceWith(...call);
  });

  it('logs a file outside the folder and opens nothing', async () => {
    await followLink('missing.mdx', false, context);
    expect(backend.logEvent).toHaveBeenCalledWith('mdx:link-blocked', 'missing.mdx');
    expect(onOpenPath).not.toHaveBeenCalled();
    expect(onImportGranted).not.toHaveBeenCalled();
  });

  it('opens a web address as a web tab, in the background for a new tab', async () => {
    const tabs: unknown[] = [];
    const listen = (event: Event) => tabs.push((event as CustomEvent).detail);
    window.addEventListener('tessel:open-url-tab', listen);
    await followLink('https://example.com/', false, context);
    await followLink('https://example.com/b', true, context);
    window.removeEventListener('tessel:open-url-tab', listen);
    expect(tabs).toEqual(['https://example.com/', { url: 'https://example.com/b', background: true }]);
  });
});
