// The highlighting worker: code comes in, HTML goes out, and the page stays responsive while
// grammars are prepared and code is tokenised.
import { codeToHtml } from './shiki';

export interface HighlightRequest {
  id: number;
  code: string;
  fence: string | null;
}

export type HighlightReply = { id: number; html: string } | { id: number; error: string };

self.onmessage = (event: MessageEvent<HighlightRequest>) => {
  const { id, code, fence } = event.data;
  codeToHtml(code, fence).then(
    (html) => self.postMessage({ id, html } satisfies HighlightReply),
    (error: unknown) => self.postMessage({ id, error: error instanceof Error ? error.message : String(error) } satisfies HighlightReply),
  );
};
