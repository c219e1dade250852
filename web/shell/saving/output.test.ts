import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, removeFakeShell, type FakeShell } from '../testShell';
import { copyRendered, exportMarkdown } from './output';

let shell: FakeShell;
let chosen: string | null;
const convert = { toHtml: (text: string, title: string) => `<title>${title}</title>${text}`, toPlainText: (text: string) => text.toUpperCase() };

beforeEach(() => {
  chosen = '/out/x';
  shell = installFakeShell({ save_file_dialog: () => chosen, write_document: () => 'UTF-8' });
});
afterEach(() => removeFakeShell());

describe('Markdown export', () => {
  it.each([
    ['html', '/d/Notes.MARKDOWN', 'Notes.html', '<title>Notes</title># hi'],
    ['txt', '/d/notes.mdx', 'notes.txt', '# HI'],
    ['html', '/d/notes.MD', 'notes.html', '<title>notes</title># hi'],
    ['txt', '/d/draft.markdown', 'draft.txt', '# HI'],
  ] as const)('%s export of %s', async (kind, path, proposed, written) => {
    const toasts: string[] = [];
    chosen = `/out/${proposed}`;
    expect(await exportMarkdown(kind, path, '# hi', convert, (t) => void toasts.push(t))).toBe(chosen);
    const calls = shell.invoke.mock.calls.map(([c, a]) => [c, a]);
    expect(calls).toEqual([
      ['save_file_dialog', { defaultName: proposed, format: kind }],
      ['write_document', { path: chosen, content: written }],
    ]);
    expect(toasts).toEqual([`Exported ${proposed}`]);
  });

  it('a failed write is reported as a toast', async () => {
    shell = installFakeShell({ save_file_dialog: () => '/out/a.html', write_document: () => Promise.reject({ code: 'io', message: 'denied' }) });
    const toasts: string[] = [];
    expect(await exportMarkdown('html', '/d/a.md', '', convert, (t) => void toasts.push(t))).toBeNull();
    expect(toasts).toEqual(['Export failed: denied']);
  });
});

describe('copying rendered Markdown', () => {
  class Item {
    constructor(readonly parts: Record<string, Blob>) {}
  }

  function clipboard(write: (items: Item[]) => Promise<void>) {
    const writeText = vi.fn(async (_text: string) => {});
    vi.stubGlobal('ClipboardItem', Item);
    Object.defineProperty(navigator, 'clipboard', { configurable: true, value: { write: vi.fn(write), writeText } });
    return writeText;
  }
  afterEach(() => vi.unstubAllGlobals());

  it('puts both flavours in one item', async () => {
    let written: Item[] = [];
    const writeText = clipboard(async (items) => void (written = items));
    const toasts: string[] = [];
    expect(await copyRendered('<p>hi</p>', 'hi\n', (t) => void toasts.push(t))).toBe(true);
    expect(Object.keys(written[0].parts)).toEqual(['text/html', 'text/plain']);
    expect(await written[0].parts['text/html'].text()).toBe('<p>hi</p>');
    expect(writeText).not.toHaveBeenCalled();
    expect(toasts).toEqual(['Rendered Markdown copied']);
  });

  it('falls back to the plain text when the rich write is refused', async () => {
    const writeText = clipboard(() => Promise.reject(new Error('no rich items')));
    const toasts: string[] = [];
    expect(await copyRendered('<p>hi</p>', 'hi\n', (t) => void toasts.push(t))).toBe(true);
    expect(writeText).toHaveBeenCalledWith('hi\n');
    expect(toasts).toEqual(['Rendered Markdown copied']);
  });
});
