// Code highlighting for the whole front end: one highlighter, in a worker of its own so that
// preparing a grammar never stalls the page (in the page itself where no worker starts). The
// result carries both themes' colours, the style sheet picks one by the page's theme. Highlighted
// HTML is sanitised here, and the last 64 results are kept.
import type { HighlightReply, HighlightRequest } from './highlight.worker';
import { sanitizeHtml } from './sanitize';
import { PLAIN } from './shiki';

export { PLAIN };

export const HIGHLIGHT_CACHE_SIZE = 64;

const cache = new Map<string, string>();

/** The cache key of a code snippet. */
export function cacheKey(language: string | null | undefined, code: string): string {
  return `${language || PLAIN}::${code}`;
}

/** A result kept, if any. */
export function cachedHighlight(language: string | null | undefined, code: string): string | undefined {
  return cache.get(cacheKey(language, code));
}

function remember(key: string, html: string): void {
  cache.set(key, html);
  // The oldest inserted goes first.
  if (cache.size > HIGHLIGHT_CACHE_SIZE) cache.delete(cache.keys().next().value!);
}

type Highlight = (code: string, fence: string | null) => Promise<string>;

let highlighter: Highlight | null = null;

function inPage(): Highlight {
  return (code, fence) => import('./shiki').then((shiki) => shiki.codeToHtml(code, fence));
}

function inWorker(): Highlight | null {
  let worker: Worker;
  try {
    worker = new Worker(new URL('./highlight.worker.ts', import.meta.url), { type: 'module' });
  } catch {
    return null;
  }
  let next = 0;
  const waiting = new Map<number, { resolve(html: string): void; reject(error: Error): void }>();
  let failed = false;
  worker.onmessage = (event: MessageEvent<HighlightReply>) => {
    const reply = event.data;
    const entry = waiting.get(reply.id);
    waiting.delete(reply.id);
    if (!entry) return;
    if ('html' in reply) entry.resolve(reply.html);
    else entry.reject(new Error(reply.error));
  };
  // A worker whose script cannot run: what waits, and everything after, is highlighted in the page.
  worker.onerror = () => {
    failed = true;
    highlighter = inPage();
    for (const [id, entry] of waiting) {
      waiting.delete(id);
      entry.reject(new Error('the highlighting worker stopped'));
    }
  };
  return (code, fence) => {
    if (failed) return inPage()(code, fence);
    return new Promise((resolve, reject) => {
      const id = ++next;
      waiting.set(id, { resolve, reject });
      worker.postMessage({ id, code, fence } satisfies HighlightRequest);
    });
  };
}

/** The code as sanitised HTML in both themes' colours; rejects when highlighting fails. */
export async function highlight(code: string, fence: string | null | undefined): Promise<string> {
  const key = cacheKey(fence, code);
  const hit = cache.get(key);
  if (hit !== undefined) return hit;
  highlighter ??= (typeof Worker === 'function' ? inWorker() : null) ?? inPage();
  const html = sanitizeHtml(await highlighter(code, fence ?? null));
  remember(key, html);
  return html;
}
