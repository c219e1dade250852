// `for await` over a ReadableStream, which PDF.js uses to read text content and
// which some webviews (WebKitGTK among them) do not offer. Installed on the
// stream prototype once, before PDF.js runs; a webview that has it keeps its own.

interface Iterable {
  getReader(): ReadableStreamDefaultReader<unknown>;
}

async function* iterate(this: Iterable): AsyncGenerator<unknown, void, undefined> {
  const reader = this.getReader();
  let done = false;
  try {
    for (;;) {
      const next = await reader.read();
      if (next.done) {
        done = true;
        return;
      }
      yield next.value;
    }
  } finally {
    // Leaving the loop early cancels the stream, as the built-in iterator does.
    if (!done) await reader.cancel().catch(() => {});
    reader.releaseLock();
  }
}

/** Answers whether it had to install the iterator. */
export function installStreamIteration(proto: object | undefined = globalThis.ReadableStream?.prototype): boolean {
  if (!proto || Symbol.asyncIterator in proto) return false;
  Object.defineProperty(proto, Symbol.asyncIterator, { value: iterate, writable: true, configurable: true });
  if (!('values' in proto)) Object.defineProperty(proto, 'values', { value: iterate, writable: true, configurable: true });
  return true;
}
