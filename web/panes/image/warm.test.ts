import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { takeWarm, WARM_KEEP_MS, warmPicture } from './warm';

const doc = (assetUrl: string) => ({ path: `/p/${assetUrl}`, displayName: assetUrl, format: 'image' as const, content: '', assetUrl });

beforeEach(() => {
  HTMLImageElement.prototype.decode = () => Promise.resolve();
  vi.spyOn(HTMLImageElement.prototype, 'naturalWidth', 'get').mockReturnValue(40);
  vi.spyOn(HTMLImageElement.prototype, 'naturalHeight', 'get').mockReturnValue(30);
});

afterEach(() => {
  vi.useRealTimers();
  delete (HTMLImageElement.prototype as { decode?: unknown }).decode;
});

describe('pictures decoded as their files open', () => {
  it('are handed over once, to the pane of the same source', async () => {
    warmPicture(doc('stream-one'));
    expect(takeWarm('stream-other')).toBeNull();
    const taken = takeWarm('stream-one');
    expect(taken).not.toBeNull();
    expect(takeWarm('stream-one')).toBeNull();
    const picture = await taken!;
    expect([picture.size, picture.element?.getAttribute('src')]).toEqual([{ width: 40, height: 30 }, 'stream-one']);
  });

  it('let go of a picture a newer one replaced, and of one nobody took in time', async () => {
    vi.useFakeTimers();
    warmPicture(doc('stream-first'));
    warmPicture(doc('stream-second'));
    await vi.advanceTimersByTimeAsync(0);
    expect(takeWarm('stream-first')).toBeNull();
    await vi.advanceTimersByTimeAsync(WARM_KEEP_MS + 1);
    expect(takeWarm('stream-second')).toBeNull();
  });
});
