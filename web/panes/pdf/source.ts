// Where a document's bytes come from. A file up to a few megabytes is fetched
// whole, in one request, and handed to PDF.js. A larger one is not waited for:
// PDF.js asks for the byte ranges it needs through its range transport, and the
// main thread fetches each range from the stream URL, so the first page shows
// after only what it needs has crossed the bridge.
import type { PDFDataRangeTransport } from 'pdfjs-dist/types/src/display/api';
import type { DocumentSource, Pdfjs } from './pdfjs';

/** Files up to this size are fetched whole. */
export const WHOLE_FILE_LIMIT = 8 * 1024 * 1024;

/** The failure text of a response that is not OK. */
export function fetchFailure(response: { status: number; statusText: string }): Error {
  return new Error(`PDF fetch failed: ${response.status} ${response.statusText}`.trim());
}

/** The whole size named by a Content-Range header ("bytes 0-99/1234"), or null. */
export function totalOfContentRange(header: string | null): number | null {
  const match = /^bytes\s+(?:\d+-\d+|\*)\/(\d+)\s*$/i.exec(header ?? '');
  if (!match) return null;
  const total = Number(match[1]);
  return Number.isSafeInteger(total) ? total : null;
}

/** Whether a file of `length` bytes (null: unknown) is read in ranges. */
export function readsInRanges(length: number | null): length is number {
  return length !== null && length > WHOLE_FILE_LIMIT;
}

type Fetch = typeof fetch;

/** The file's size from a HEAD request, or null when the answer does not say. */
export async function probeLength(url: string, signal: AbortSignal, fetcher: Fetch = fetch): Promise<number | null> {
  const response = await fetcher(url, { method: 'HEAD', signal });
  if (!response.ok) throw fetchFailure(response);
  const length = Number(response.headers.get('Content-Length') ?? NaN);
  return Number.isSafeInteger(length) && length >= 0 ? length : null;
}

export async function fetchWhole(url: string, signal: AbortSignal, fetcher: Fetch = fetch): Promise<Uint8Array> {
  const response = await fetcher(url, { signal });
  if (!response.ok) throw fetchFailure(response);
  return new Uint8Array(await response.arrayBuffer());
}

/** Bytes `begin` … `end` − 1 of the file. */
export async function fetchRange(url: string, begin: number, end: number, signal: AbortSignal, fetcher: Fetch = fetch): Promise<Uint8Array> {
  const response = await fetcher(url, { headers: { Range: `bytes=${begin}-${end - 1}` }, signal });
  if (!response.ok) throw fetchFailure(response);
  const bytes = new Uint8Array(await response.arrayBuffer());
  // A server that ignores the range answers the whole file.
  return response.status === 200 && bytes.length > end - begin ? bytes.slice(begin, end) : bytes;
}

/** The whole file's bytes when it is small enough to fetch in one request, else its length. */
export async function readStart(url: string, signal: AbortSignal, fetcher: Fetch = fetch): Promise<Uint8Array | number> {
  const length = await probeLength(url, signal, fetcher);
  return readsInRanges(length) ? length : fetchWhole(url, signal, fetcher);
}

/**
 * The source PDF.js opens: the whole file's bytes, or a range transport for a large file.
 * `onError` hears a range that could not be fetched (not after the signal aborted). `start` is
 * the file's first read when it was begun before (see warm.ts).
 */
export async function openSource(
  pdfjs: Pdfjs,
  url: string,
  signal: AbortSignal,
  onError: (error: unknown) => void,
  start: Promise<Uint8Array | number> = readStart(url, signal),
): Promise<DocumentSource> {
  const first = await start;
  if (typeof first !== 'number') return { data: first };
  const length = first;
  const range: PDFDataRangeTransport = new pdfjs.PDFDataRangeTransport(length, null);
  range.requestDataRange = (begin: number, end: number) => {
    fetchRange(url, begin, end, signal).then(
      (bytes) => range.onDataRange(begin, bytes),
      (error: unknown) => {
        if (!signal.aborted) onError(error);
      },
    );
  };
  return { range, length };
}
