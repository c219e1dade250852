import { expect, it } from 'vitest';
import { installStreamIteration } from './streams';

/** A stream prototype without async iteration, as some webviews have it. */
function bareStreamClass() {
  class Stream {
    cancelled = false;
    released = false;
    constructor(private readonly chunks: unknown[]) {}
    getReader() {
      let i = 0;
      return {
        read: async () => (i < this.chunks.length ? { done: false, value: this.chunks[i++] } : { done: true, value: undefined }),
        cancel: async () => {
          this.cancelled = true;
        },
        releaseLock: () => {
          this.released = true;
        },
      };
    }
  }
  return Stream;
}

it('lets `for await` read a stream that cannot be iterated, and cancels it when left early', async () => {
  const Stream = bareStreamClass();
  expect(installStreamIteration(Stream.prototype)).toBe(true);
  const whole = new Stream(['a', 'b', 'c']);
  const read: unknown[] = [];
  for await (const chunk of whole as unknown as AsyncIterable<unknown>) read.push(chunk);
  expect(read).toEqual(['a', 'b', 'c']);
  expect(whole.cancelled).toBe(false);
  expect(whole.released).toBe(true);

  const partial = new Stream(['x', 'y']);
  for await (const chunk of partial as unknown as AsyncIterable<unknown>) if (chunk === 'x') break;
  expect(partial.cancelled).toBe(true);
});

it('keeps a webview’s own iteration', () => {
  const own = { [Symbol.asyncIterator]: () => null };
  expect(installStreamIteration(own)).toBe(false);
  expect(installStreamIteration(undefined)).toBe(false);
});
