// Opening the document of a stream URL: the bytes (whole or in ranges), the
// password prompt, page 1's size, and the failures the pane shows. A new URL
// starts over; leaving aborts the fetch and destroys the document.
import { useEffect, useState } from 'react';
import type { PDFDocumentLoadingTask, PDFDocumentProxy } from 'pdfjs-dist/types/src/display/api';
import { loadPdfjs, openDocument, type Pdfjs } from './pdfjs';
import { openSource } from './source';
import { takeWarm } from './warm';
import type { Size } from './zoom';

export const PASSWORD_REQUIRED = 'Password required to open this PDF.';

export interface PasswordPrompt {
  /** A new number for every time the library asks. */
  id: number;
  /** The library said the password given was wrong. */
  retry: boolean;
  onSubmit(password: string): void;
  onCancel(): void;
}

export type DocumentState =
  | { status: 'none' }
  | { status: 'loading' }
  | { status: 'ready'; pdfjs: Pdfjs; doc: PDFDocumentProxy; pageCount: number; base: Size }
  | { status: 'error'; message: string };

export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === 'object' && error !== null && typeof (error as { message?: unknown }).message === 'string') return (error as { message: string }).message;
  return String(error);
}

export function useDocument(url: string | undefined, onOpened?: () => void) {
  const [state, setState] = useState<DocumentState>(url ? { status: 'loading' } : { status: 'none' });
  const [prompt, setPrompt] = useState<PasswordPrompt | null>(null);

  useEffect(() => {
    setPrompt(null);
    if (!url) {
      setState({ status: 'none' });
      return;
    }
    setState({ status: 'loading' });
    const abort = new AbortController();
    let task: PDFDocumentLoadingTask | null = null;
    let settled = false;
    let asked = 0;
    const fail = (error: unknown) => {
      if (abort.signal.aborted || settled) return;
      settled = true;
      setState({ status: 'error', message: errorText(error) });
    };
    (async () => {
      const pdfjs = await loadPdfjs();
      const source = await openSource(pdfjs, url, abort.signal, fail, takeWarm(url) ?? undefined);
      if (abort.signal.aborted) return;
      const loading = await openDocument(source);
      task = loading;
      if (abort.signal.aborted) {
        void loading.destroy();
        return;
      }
      loading.onPassword = (update: (password: string) => void, reason: number) => {
        if (abort.signal.aborted || settled) return;
        asked += 1;
        setPrompt({
          id: asked,
          retry: reason === pdfjs.PasswordResponses.INCORRECT_PASSWORD,
          onSubmit: (password) => {
            setPrompt(null);
            update(password);
          },
          onCancel: () => {
            setPrompt(null);
            fail(new Error(PASSWORD_REQUIRED));
            void loading.destroy();
          },
        });
      };
      const doc = await loading.promise;
      if (abort.signal.aborted || settled) return;
      const first = await doc.getPage(1);
      const viewport = first.getViewport({ scale: 1 });
      if (abort.signal.aborted || settled) return;
      settled = true;
      setState({ status: 'ready', pdfjs, doc, pageCount: doc.numPages, base: { w: viewport.width, h: viewport.height } });
      onOpened?.();
    })().catch(fail);
    return () => {
      abort.abort();
      void task?.destroy();
    };
  }, [url]); // eslint-disable-line react-hooks/exhaustive-deps

  return { state, prompt };
}
