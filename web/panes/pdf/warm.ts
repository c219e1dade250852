// The work a PDF's first page needs, begun as soon as its file is read, while
// the workspace is still putting the pane on screen: a file small enough to
// fetch whole crosses the bridge, and PDF.js's code and worker start once the
// window is on screen (their code would hold up its first frame). The pane
// takes the fetch over instead of starting afresh. One file is held; one
// nobody takes within a few seconds (a tab opened in the background) is let go.
import type { ReadDocument } from '../../shell/services';
import { whenShown } from '../../shell/window';
import { sharedWorker } from './pdfjs';
import { readStart } from './source';

/** How long a fetched file waits for its pane. */
export const WARM_KEEP_MS = 5000;

interface Warm {
  url: string;
  start: Promise<Uint8Array | number>;
  timer?: ReturnType<typeof setTimeout>;
}

let warm: Warm | null = null;

export function warmDocument(doc: ReadDocument): void {
  const url = doc.assetUrl;
  if (!url) return;
  // A failure here is met again, and shown, by the pane.
  void whenShown().then(() => sharedWorker().catch(() => {}));
  if (warm?.url === url) return;
  if (warm) clearTimeout(warm.timer);
  const entry: Warm = { url, start: readStart(url, new AbortController().signal) };
  entry.start.catch(() => {});
  entry.timer = setTimeout(() => {
    if (warm === entry) warm = null;
  }, WARM_KEEP_MS);
  warm = entry;
}

/** The first read of `url` begun when its file opened, handed over once. */
export function takeWarm(url: string): Promise<Uint8Array | number> | null {
  const entry = warm;
  if (!entry || entry.url !== url) return null;
  clearTimeout(entry.timer);
  warm = null;
  return entry.start;
}
