import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, removeFakeShell } from '../../shell/testShell';
import { hasSource, readOnDisk, readSource } from './source';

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

describe('reading the file on disk behind a restored document', () => {
  afterEach(() => removeFakeShell());

  it('reads the file through a fresh stream', async () => {
    installFakeShell({ read_document: () => ({ path: '/d/a.docx', content: '', mtime_ms: 1, size: 3, stream_token: 'stream-7' }) });
    const fetcher = ok([4, 5, 6]);
    expect([...((await readOnDisk('/d/a.docx', fetcher)) ?? [])]).toEqual([4, 5, 6]);
    expect(String((fetcher.mock.calls[0] as unknown[])[0])).toContain('stream-7');
  });

  it.each<[string, Parameters<typeof installFakeShell>[0], typeof fetch]>([
    ['a file that is gone', { read_document: () => Promise.reject('The file could not be found.') }, ok([])],
    ['a stream that fails', { read_document: () => ({ path: '/d/a.docx', content: '', stream_token: 'stream-8' }) }, vi.fn(async () => new Response('', { status: 404 }))],
  ])('answers nothing for %s', async (_name, commands, fetcher) => {
    installFakeShell(commands);
    expect(await readOnDisk('/d/a.docx', fetcher)).toBeNull();
  });
});
