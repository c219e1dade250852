// Fetches and decodes a handed-off document text away from the window's thread: decoding many
// megabytes takes long enough to freeze the page. The text comes back in one message.
import { fetchText } from './textFetch';

export interface TextFetchReply {
  text: string | null;
}

self.onmessage = async (event: MessageEvent<{ url: string }>) => {
  self.postMessage({ text: await fetchText(event.data.url) } satisfies TextFetchReply);
};
