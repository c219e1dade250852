import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DRAFT_WRITE_DELAY_MS, DraftStore, installDraftFlush, readFileDraft } from './drafts';

const DRAFT = 'tl.draft.untitled:3';
const FILE = 'tl.filedraft./docs/a.md';

describe('local drafts', () => {
  let store: DraftStore;
  beforeEach(() => {
    vi.useFakeTimers();
    localStorage.clear();
    store = new DraftStore();
  });
  afterEach(() => {
    store.dispose();
    vi.useRealTimers();
  });

  it('writes a draft once typing pauses, with only the last text', () => {
    store.record('untitled:3', '', 'H');
    vi.advanceTimersByTime(DRAFT_WRITE_DELAY_MS - 1);
    store.record('untitled:3', '', 'Hello');
    vi.advanceTimersByTime(DRAFT_WRITE_DELAY_MS - 1);
    expect(localStorage.getItem(DRAFT)).toBeNull();
    vi.advanceTimersByTime(1);
    expect(localStorage.getItem(DRAFT)).toBe('Hello');
  });

  it('keeps a file document as {base, text} and reads it back', () => {
    store.record('/docs/a.md', 'old', 'new');
    vi.advanceTimersByTime(DRAFT_WRITE_DELAY_MS);
    expect(JSON.parse(localStorage.getItem(FILE)!)).toEqual({ base: 'old', text: 'new' });
    expect(readFileDraft('/docs/a.md')).toEqual({ base: 'old', text: 'new' });
  });

  it.each([
    ['untitled:3', DRAFT, ''],
    ['/docs/a.md', FILE, 'base'],
  ])('%s: text back at its base deletes the copy and the pending write', (path, key, base) => {
    localStorage.setItem(key, 'stale');
    store.record(path, base, 'changed');
    store.record(path, base, base);
    vi.advanceTimersByTime(DRAFT_WRITE_DELAY_MS * 2);
    expect(localStorage.getItem(key)).toBeNull();
  });

  it('a flush writes the pending copy of one document only', () => {
    store.record('untitled:3', '', 'draft text');
    store.record('/docs/a.md', 'a', 'b');
    store.flush('untitled:3');
    expect(localStorage.getItem(DRAFT)).toBe('draft text');
    expect(localStorage.getItem(FILE)).toBeNull();
    expect(store.isPending('/docs/a.md')).toBe(true);
  });

  it('forget deletes both copies and cancels what was pending', () => {
    localStorage.setItem(DRAFT, 'x');
    store.record('untitled:3', '', 'y');
    store.forget('untitled:3');
    vi.advanceTimersByTime(DRAFT_WRITE_DELAY_MS);
    expect(localStorage.getItem(DRAFT)).toBeNull();
  });

  it.each(['beforeunload', 'hidden'])('everything pending is written on %s', (trigger) => {
    const uninstall = installDraftFlush(store);
    store.record('untitled:3', '', 'one');
    store.record('/docs/a.md', 'a', 'two');
    if (trigger === 'beforeunload') window.dispatchEvent(new Event('beforeunload'));
    else {
      vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
      document.dispatchEvent(new Event('visibilitychange'));
    }
    expect(localStorage.getItem(DRAFT)).toBe('one');
    expect(readFileDraft('/docs/a.md')?.text).toBe('two');
    uninstall();
  });

  it.each(['not json', '{"base":1,"text":"x"}', 'null'])('an unreadable file draft %j counts as none', (stored) => {
    localStorage.setItem(FILE, stored);
    expect(readFileDraft('/docs/a.md')).toBeNull();
  });
});
