import { describe, expect, it } from 'vitest';
import {
  decideReload,
  isAppOrigin,
  isLocalPathForm,
  localDocumentPath,
  nextActive,
  normalizeLiveUrl,
  pushClosed,
  stepTab,
  tabAt,
  titleFor,
  unsupportedMessage,
  webDisplayName,
  windowTitleFor,
  type ReloadInput,
} from './rules';
import type { DocumentFormat, OpenDocument } from './types';

function docOf(path: string, format: DocumentFormat, content = 'clean', extra: Partial<OpenDocument> = {}): OpenDocument {
  return { path, displayName: path, format, content, tabKey: 'tab:1', ...extra };
}

describe('normalizeLiveUrl', () => {
  it.each([
    ['localhost:5173', 'http://localhost:5173'],
    ['LOCALHOST/app', 'http://LOCALHOST/app'],
    ['127.0.0.1:8080/x', 'http://127.0.0.1:8080/x'],
    ['[::1]:3000', 'http://[::1]:3000'],
    ['localhost', 'http://localhost'],
    ['  https://example.com/a  ', 'https://example.com/a'],
    ['http://localhost:5173', 'http://localhost:5173'],
    ['example.com', 'https://example.com'],
    ['docs.example.co.uk/path', 'https://docs.example.co.uk/path'],
    ['intranet/page', 'https://intranet/page'],
    ['localhostx:80', null],
    ['example', null],
    ['', null],
    ['   ', null],
    ['exa mple.com', null],
    ['ftp://example.com', null],
    ['mailto:someone@example.com', null],
    ['javascript:alert(1)', null],
    ['example.com:8080', null],
  ])('%j → %j', (text, expected) => {
    expect(normalizeLiveUrl(text)).toBe(expected);
  });

  it('recognises the own origin only for the exact origin', () => {
    expect(isAppOrigin('http://localhost:1420/x', 'http://localhost:1420')).toBe(true);
    expect(isAppOrigin('http://localhost:5173', 'http://localhost:1420')).toBe(false);
    expect(isAppOrigin('not a url', 'http://localhost:1420')).toBe(false);
  });
});

describe('webDisplayName', () => {
  it.each([
    ['http://localhost:5173', 'Live: localhost:5173'],
    ['http://localhost:5173/', 'Live: localhost:5173'],
    ['http://127.0.0.1:8000/docs/', 'Live: 127.0.0.1:8000/docs/'],
    ['http://[::1]:3000/a', 'Live: [::1]:3000/a'],
    ['https://example.com/guide/intro', 'Web: example.com/guide/intro'],
    ['https://example.com', 'Web: example.com'],
    ['not a url', 'Web preview'],
  ])('%s → %s', (url, name) => {
    expect(webDisplayName(url)).toBe(name);
  });
});

describe('local document paths', () => {
  it.each([
    ['/home/u/notes.md', '/home/u/notes.md'],
    ['  "/home/u/My notes.md"  ', '/home/u/My notes.md'],
    ["'/tmp/a.pdf'", '/tmp/a.pdf'],
    ['`/tmp/a.txt`', '/tmp/a.txt'],
    ['C:\\Docs\\file.md', 'C:\\Docs\\file.md'],
    ['d:/Docs/file.docx', 'd:/Docs/file.docx'],
    ['\\\\server\\share\\file.md', '\\\\server\\share\\file.md'],
    ['file:///home/u/My%20notes.md', '/home/u/My notes.md'],
    ['file:///C:/Docs/a.md', 'C:\\Docs\\a.md'],
    ['file://server/share/a.md', '\\\\server\\share\\a.md'],
    ['/home/u/Makefile', '/home/u/Makefile'],
    ['\\\\server\\share', null],
    ['//server/a.md', null],
    ['notes.md', null],
    ['/home/u/archive.xyz', null],
    ['/a.md\n/b.md', null],
    ['"/home/u/a.md\'', null],
    ['https://example.com/a.md', null],
  ])('%j → %j', (text, expected) => {
    expect(localDocumentPath(text)).toBe(expected);
  });

  it.each([
    ['file:///x', true],
    ['C:\\x', true],
    ['c:/x', true],
    ['\\\\srv\\x', true],
    ['/x', true],
    ['//x', false],
    ['x/y', false],
    ['localhost:5173', false],
  ])('dialog path form %j → %s', (text, expected) => {
    expect(isLocalPathForm(text)).toBe(expected);
  });
});

describe('nextActive', () => {
  it.each([
    // open tabs, activation order, closing, expected
    [['a', 'b', 'c'], ['c', 'a', 'b'], 'b', 'a'],
    [['a', 'b', 'c'], ['b'], 'b', 'c'],
    [['a', 'b', 'c'], ['c'], 'c', 'b'],
    [['a', 'b', 'c'], [], 'a', 'b'],
    [['a'], ['a'], 'a', null],
    [['a', 'b'], ['gone', 'b'], 'b', 'a'],
    [['a', 'b', 'c'], ['a', 'c', 'b'], 'b', 'c'],
  ] as const)('tabs %j order %j closing %s → %s', (tabs, order, closing, expected) => {
    expect(nextActive(tabs, order, closing)).toBe(expected);
  });
});

describe('pushClosed', () => {
  it('keeps ten entries and releases only a local file that falls off', () => {
    let stack: { path: string; url?: string }[] = [];
    const released: string[] = [];
    for (let i = 1; i <= 11; i += 1) {
      const result = pushClosed(stack, { path: `/f${i}.md` });
      stack = result.stack;
      released.push(...result.released);
    }
    expect(released).toEqual(['/f1.md']);
    expect(stack.map((entry) => entry.path)).toEqual(Array.from({ length: 10 }, (_, i) => `/f${i + 2}.md`));
  });

  it('moves a path closed again to the top instead of holding it twice', () => {
    const { stack } = pushClosed([{ path: '/a.md' }, { path: '/b.md' }], { path: '/a.md' });
    expect(stack).toEqual([{ path: '/b.md' }, { path: '/a.md' }]);
  });

  it('drops a URL tab without releasing any grant', () => {
    const full = [{ path: 'web:https://x.org', url: 'https://x.org' }, ...Array.from({ length: 9 }, (_, i) => ({ path: `/g${i}.md` }))];
    const result = pushClosed(full, { path: '/new.md' });
    expect(result.released).toEqual([]);
    expect(result.stack).toHaveLength(10);
    expect(result.stack[0]!.path).toBe('/g0.md');
  });
});

describe('titles', () => {
  it.each([
    [docOf('/home/u/notes.md', 'md'), undefined, 'notes', 'notes.md'],
    [docOf('/home/u/archive.v2', 'unknown'), undefined, 'archive.v2', 'archive.v2'],
    [docOf('untitled:3', 'txt', ''), 'Meeting notes for Friday', 'Meeting notes', 'Meeting notes'],
    [docOf('untitled:3', 'txt', ''), '', 'Untitled', 'Untitled'],
    [docOf('untitled:4', 'docx', 'UEsDB'), undefined, 'Untitled', 'Untitled'],
    [docOf('web:http://localhost:5173', 'web', '', { displayName: 'Live: localhost:5173', web: { kind: 'url', url: 'http://localhost:5173' } }), undefined, 'Live: localhost:5173', 'Live: localhost:5173'],
  ])('%o with %j', (doc, live, tab, windowTitle) => {
    expect(titleFor(doc, live)).toBe(tab);
    expect(windowTitleFor(doc, live)).toBe(windowTitle);
  });
});

describe('decideReload', () => {
  const fp = { mtimeMs: 1000, size: 10 };
  const base: ReloadInput = { path: '/a.md', force: false, now: 10_000, known: fp, dirty: false };
  it.each<[string, Partial<ReloadInput>, string]>([
    ['a URL tab', { path: 'web:https://x.org' }, 'ignore'],
    ['a URL tab, forced', { path: 'web:https://x.org', force: true }, 'ignore'],
    ['its own write 100 ms ago', { selfSavedAt: 9_900 }, 'ignore'],
    ['its own write 600 ms ago', { selfSavedAt: 9_400 }, 'check-fingerprint'],
    ['its own write, forced', { selfSavedAt: 9_900, force: true }, 'apply'],
    ['unchanged on disk', { current: fp }, 'unchanged'],
    ['same time, other size', { current: { mtimeMs: 1000, size: 11 } }, 'apply'],
    ['changed with edits', { current: { mtimeMs: 2000, size: 10 }, dirty: true }, 'conflict'],
    ['fingerprint request failed', { current: null }, 'apply'],
    ['no fingerprint known', { known: undefined }, 'apply'],
    ['not an open document', { dirty: undefined, current: { mtimeMs: 3, size: 1 } }, 'page'],
  ])('%s', (_name, change, expected) => {
    expect(decideReload({ ...base, ...change })).toBe(expected);
  });
});

describe('tab helpers', () => {
  it.each([
    [['a', 'b', 'c'], 'c', 1, 'a'],
    [['a', 'b', 'c'], 'a', -1, 'c'],
    [['a', 'b', 'c'], null, 1, 'a'],
    [['a'], 'a', 1, null],
  ] as const)('stepTab %j from %s by %d → %s', (paths, active, dir, expected) => {
    expect(stepTab(paths, active, dir)).toBe(expected);
  });

  it.each([
    [3, 9, 'c'],
    [3, 5, null],
    [3, 2, 'b'],
  ])('tabAt with %d tabs, n=%d → %s', (count, n, expected) => {
    expect(tabAt(['a', 'b', 'c'].slice(0, count), n)).toBe(expected);
  });

  it('names the refused extension in upper case', () => {
    expect(unsupportedMessage('/x/notes.pptx')).toBe(
      "Tessel can't open PPTX files yet. Supported: Markdown, TXT, HTML, DOCX, PDF, and images (PNG, JPG, WEBP, GIF, BMP, SVG, ICO, AVIF).",
    );
  });
});
