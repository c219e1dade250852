// PDF.js, loaded on first use in a chunk of its own. Everything it reads besides
// the document (its worker, the decoder WebAssembly modules and their
// fallbacks, CMaps, standard fonts, colour profiles) is served by the app
// itself under /pdfjs/; nothing comes from the network. One worker serves
// every document, so opening another file does not start a new one.
import type { DocumentInitParameters, PDFDataRangeTransport, PDFDocumentLoadingTask, PDFWorker } from 'pdfjs-dist/types/src/display/api';
import { installStreamIteration } from './streams';

export type Pdfjs = typeof import('pdfjs-dist');

/** Where the app serves PDF.js's files. */
export const PDFJS_BASE = '/pdfjs/';
export const WORKER_PATH = `${PDFJS_BASE}pdf.worker.min.mjs`;

function assetUrl(path: string): string {
  return typeof location === 'undefined' ? path : new URL(path, location.href).href;
}

/**
 * The options every document opens with. The main thread fetches what the worker needs (the
 * worker does not fetch by itself), scripts in the document are never evaluated, and neither an
 * offscreen canvas nor the webview's image decoder is used.
 */
export function documentOptions(): DocumentInitParameters {
  return {
    wasmUrl: assetUrl(`${PDFJS_BASE}wasm/`),
    cMapUrl: assetUrl(`${PDFJS_BASE}cmaps/`),
    cMapPacked: true,
    standardFontDataUrl: assetUrl(`${PDFJS_BASE}standard_fonts/`),
    iccUrl: assetUrl(`${PDFJS_BASE}iccs/`),
    useWorkerFetch: false,
    isEvalSupported: false,
    isOffscreenCanvasSupported: false,
    isImageDecoderSupported: false,
    enableXfa: false,
    disableFontFace: true,
  };
}

let loading: Promise<Pdfjs> | null = null;
let worker: PDFWorker | null = null;

/** The PDF.js module, its worker source set. */
export function loadPdfjs(): Promise<Pdfjs> {
  if (!loading) {
    loading = import('pdfjs-dist').then((pdfjs) => {
      installStreamIteration();
      pdfjs.GlobalWorkerOptions.workerSrc = assetUrl(WORKER_PATH);
      return pdfjs;
    });
    // A failed load is tried again by the next document.
    loading.catch(() => {
      loading = null;
    });
  }
  return loading;
}

/** The worker every document shares; started at the first call, so a caller may start it early. */
export async function sharedWorker(): Promise<PDFWorker> {
  const pdfjs = await loadPdfjs();
  if (!worker || worker.destroyed) worker = new pdfjs.PDFWorker();
  return worker;
}

export type DocumentSource = { data: Uint8Array } | { range: PDFDataRangeTransport; length: number };

/** Starts opening a document from its bytes or from a range transport. */
export async function openDocument(source: DocumentSource, extra: DocumentInitParameters = {}): Promise<PDFDocumentLoadingTask> {
  const pdfjs = await loadPdfjs();
  const params: DocumentInitParameters = { ...documentOptions(), ...extra, worker: await sharedWorker() };
  if ('data' in source) params.data = source.data;
  else Object.assign(params, { range: source.range, disableStream: true, disableAutoFetch: true, rangeChunkSize: RANGE_CHUNK_BYTES });
  return pdfjs.getDocument(params);
}

/** The size of each byte range PDF.js asks of a large file. */
export const RANGE_CHUNK_BYTES = 256 * 1024;

/** PDF.js as the shell's print helper uses it: documents opened from bytes with the app's options. */
export const printLoader = {
  getDocument(source: { data: Uint8Array }) {
    const task = openDocument(source);
    return { promise: task.then((t) => t.promise) };
  },
};
