import { describe, expect, it, vi } from 'vitest';
import { fetchFailure, fetchRange, readsInRanges, readStart, totalOfContentRange, WHOLE_FILE_LIMIT } from './source';

describe('reading a large file in ranges', () => {
  it.each([
    ['bytes 0-65535/1048576', 1048576],
    ['bytes */300', 300],
    ['BYTES 5-9/10', 10],
    ['bytes 0-9', null],
    ['items 0-9/10', null],
    [null, null],
  ])('Content-Range %s names a total of %s', (header, expected) => {
    expect(totalOfContentRange(header)).toBe(expected);
  });

  it.each([
    [null, false],
    [1000, false],
    [WHOLE_FILE_LIMIT, false],
    [WHOLE_FILE_LIMIT + 1, true],
  ])('a file of %s bytes is read in ranges: %s', (length, expected) => {
    expect(readsInRanges(length)).toBe(expected);
  });

  it('asks for the range PDF.js wants, its end exclusive', async () => {
    const fetcher = vi.fn(async () => new Response(new Uint8Array([1, 2, 3, 4]), { status: 206 }));
    const bytes = await fetchRange('tessel-stream://localhost/x', 100, 104, new AbortController().signal, fetcher as unknown as typeof fetch);
    expect([...bytes]).toEqual([1, 2, 3, 4]);
    expect(fetcher).toHaveBeenCalledWith('tessel-stream://localhost/x', expect.objectContaining({ headers: { Range: 'bytes=100-103' } }));
  });

  it('takes the range out of a whole file when the range was ignored', async () => {
    const whole = Uint8Array.from({ length: 20 }, (_, i) => i);
    const fetcher = async () => new Response(whole, { status: 200 });
    const bytes = await fetchRange('u', 5, 8, new AbortController().signal, fetcher as unknown as typeof fetch);
    expect([...bytes]).toEqual([5, 6, 7]);
  });

  it('fails with the status of a response that is not OK', async () => {
    const fetcher = async () => new Response(null, { status: 403, statusText: 'Forbidden' });
    await expect(fetchRange('u', 0, 1, new AbortController().signal, fetcher as unknown as typeof fetch)).rejects.toThrow('PDF fetch failed: 403 Forbidden');
    expect(fetchFailure({ status: 500, statusText: '' }).message).toBe('PDF fetch failed: 500');
  });

  it.each([
    [1000, 'the whole file'],
    [WHOLE_FILE_LIMIT + 1, 'its length'],
  ])('the first read of a file of %s bytes gives %s', async (length) => {
    const fetcher = vi.fn(async (_url: string, init?: RequestInit) =>
      init?.method === 'HEAD' ? new Response(null, { headers: { 'Content-Length': String(length) } }) : new Response(new Uint8Array(3)),
    );
    const first = await readStart('u', new AbortController().signal, fetcher as unknown as typeof fetch);
    if (readsInRanges(length)) {
      expect(first).toBe(length);
      expect(fetcher).toHaveBeenCalledTimes(1);
    } else {
      expect(first).toEqual(new Uint8Array(3));
      expect(fetcher).toHaveBeenCalledTimes(2);
    }
  });
});
