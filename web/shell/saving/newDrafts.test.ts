import { afterEach, describe, expect, it, vi } from 'vitest';
import { blankDocxBase64 } from '../../panes/docx/blank';
import { copyContents, duplicateAsDraft, newDocument, type DraftFormat } from './newDrafts';

function draftHost() {
  let n = 0;
  const added: { format: DraftFormat; content: string; path: string }[] = [];
  const edits = new Map<string, string | undefined>();
  const toasts: string[] = [];
  return {
    added,
    edits,
    toasts,
    addDraft: (format: DraftFormat, content: string) => {
      n += 1;
      const path = `untitled:${n}`;
      added.push({ format, content, path });
      return path;
    },
    setEdit: (path: string, text: string | undefined) => void edits.set(path, text),
    toast: (text: string) => void toasts.push(text),
  };
}

afterEach(() => vi.unstubAllGlobals());

describe('new drafts', () => {
  it.each([
    ['txt', '', ''],
    ['md', '', ''],
  ] as const)('a %s draft starts empty with an empty edit', (format, content, edit) => {
    const host = draftHost();
    const path = newDocument(host, format);
    expect(host.added).toEqual([{ format, content, path }]);
    expect(host.edits.get(path)).toBe(edit);
  });

  it('a Word draft starts as the blank document and keeps no text edit', () => {
    const host = draftHost();
    const now = new Date(2026, 0, 1);
    const path = newDocument(host, 'docx', now);
    expect(host.added[0]!.content).toBe(blankDocxBase64(now));
    expect(host.edits.has(path)).toBe(false);
  });

  it('duplicating makes a text draft holding the text', () => {
    const host = draftHost();
    const path = duplicateAsDraft(host, 'copied text');
    expect(host.added).toEqual([{ format: 'txt', content: '', path }]);
    expect(host.edits.get(path)).toBe('copied text');
    expect(host.toasts).toEqual(['Duplicated as a draft']);
    duplicateAsDraft(host, 'x', 'Pasted from clipboard');
    expect(host.toasts.at(-1)).toBe('Pasted from clipboard');
  });

  it.each([
    [true, 'Document contents copied'],
    [false, "Couldn't copy to clipboard"],
  ])('copying contents (clipboard works: %s)', async (works, message) => {
    const writeText = vi.fn(async () => {
      if (!works) throw new Error('denied');
    });
    vi.stubGlobal('navigator', { clipboard: { writeText } });
    const toasts: string[] = [];
    expect(await copyContents('body', (t) => void toasts.push(t))).toBe(works);
    expect(writeText).toHaveBeenCalledWith('body');
    expect(toasts).toEqual([message]);
  });
});
