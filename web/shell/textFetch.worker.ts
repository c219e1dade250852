// Fetches and decodes a handed-off document text away from the window's thread: decoding and
// joining many megabytes takes long enough to freeze the page. The text comes back in one message.
export interface TextFetchReply {
  text: string | null;
}

self.onmessage = async (event: MessageEvent<{ url: string }>) => {
  let text: string | null = null;
  try {
    const response = await fetch(event.data.url);
    // A byte-order mark is part of the text, exactly as an inline answer would carry it.
    if (response.ok) text = new TextDecoder('utf-8', { ignoreBOM: true }).decode(await response.arrayBuffer());
  } catch {
    text = null;
  }
  self.postMessage({ text } satisfies TextFetchReply);
};
