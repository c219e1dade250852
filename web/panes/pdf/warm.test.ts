import { afterEach, describe, expect, it, vi } from 'vitest';

vi.mock('./pdfjs', () => ({ sharedWorker: vi.fn(async () => ({})) }));
vi.mock('./source', () => ({ readStart: vi.fn(async (url: string) => new TextEncoder().encode(url)) }));

const { sharedWorker } = await import('./pdfjs');
const { readStart } = await import('./source');
const { takeWarm, warmDocument, WARM_KEEP_MS } = await import('./warm');

const doc = (assetUrl?: string) => ({ path: '/a.pdf', displayName: 'a.pdf', format: 'pdf' as const, content: '', assetUrl });

describe('a PDF warmed as its file opens', () => {
  afterEach(() => {
    vi.useRealTimers();
    takeWarm('tessel-stream://localhost/a');
    vi.clearAllMocks();
  });

  it('starts the worker and hands the first read of its URL over once', async () => {
    warmDocument(doc('tessel-stream://localhost/a'));
    warmDocument(doc('tessel-stream://localhost/a'));
    await Promise.resolve();
    expect(sharedWorker).toHaveBeenCalled();
    expect(readStart).toHaveBeenCalledTimes(1);
    expect(takeWarm('tessel-stream://localhost/b')).toBeNull();
    expect(await takeWarm('tessel-stream://localhost/a')).toEqual(new TextEncoder().encode('tessel-stream://localhost/a'));
    expect(takeWarm('tessel-stream://localhost/a')).toBeNull();
  });

  it('keeps one file, and lets one nobody takes go', () => {
    vi.useFakeTimers();
    warmDocument(doc('tessel-stream://localhost/b'));
    warmDocument(doc('tessel-stream://localhost/a'));
    expect(takeWarm('tessel-stream://localhost/b')).toBeNull();
    vi.advanceTimersByTime(WARM_KEEP_MS + 1);
    expect(takeWarm('tessel-stream://localhost/a')).toBeNull();
  });

  it('does nothing for a document without a stream', () => {
    warmDocument(doc());
    expect(readStart).not.toHaveBeenCalled();
  });
});
