import { describe, expect, it, vi } from 'vitest';
import { hasSource, readSource } from './source';

const ok = (bytes: number[]) => vi.fn(async () => new Response(new Uint8Array(bytes)));

describe('reading a Word document’s bytes', () => {
  it('decodes the Base64 of a draft without fetching', async () => {
    const fetcher = ok([9]);
    expect([...(await readSource({ url: 'tessel-stream://x', base64: 'UEsDBA==' }, fetcher))]).toEqual([0x50, 0x4b, 3, 4]);
    expect(fetcher).not.toHaveBeenCalled();
  });

  it('fetches the stream URL otherwise', async () => {
    const fetcher = ok([1, 2, 3]);
    expect([...(await readSource({ url: 'tessel-stream://localhost/stream-ab', base64: undefined }, fetcher))]).toEqual([1, 2, 3]);
    expect(fetcher).toHaveBeenCalledWith('tessel-stream://localhost/stream-ab', { signal: undefined });
  });

  it.each<[string, { url: string | undefined; base64: string | undefined }, typeof fetch, RegExp]>([
    ['bad Base64', { url: undefined, base64: '%%%' }, ok([]), /^could not load Word document \(.+\)$/],
    ['a status that is not OK', { url: 'tessel-stream://x', base64: undefined }, vi.fn(async () => new Response('', { status: 404 })), /^could not load Word document \(404\)$/],
    ['a failed fetch', { url: 'tessel-stream://x', base64: undefined }, vi.fn(async () => Promise.reject(new Error('Load failed'))), /^DOCX error: Load failed$/],
    ['nothing to load', { url: undefined, base64: undefined }, ok([]), /^Open via the desktop app\.$/],
  ])('%s', async (_name, source, fetcher, message) => {
    await expect(readSource(source, fetcher)).rejects.toThrow(message);
  });

  it('knows when there is nothing to load', () => {
    expect(hasSource({ url: undefined, base64: undefined })).toBe(false);
    expect(hasSource({ url: '', base64: undefined })).toBe(false);
    expect(hasSource({ url: undefined, base64: '' })).toBe(true);
  });
});
