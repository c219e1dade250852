// Edits an editor holds back while typing goes on (a long document reports its text once typing
// pauses, not per key). Before anything reads the documents' text to save it or to decide whether
// closing loses work, the editors hand over what they hold.
import { useEffect } from 'react';

/** On large documents changes reach the owner once typing pauses this long. */
export const LARGE_CHANGE_DELAY_MS = 400;
/**
 * Documents longer than this report their text once typing pauses: joining the whole text and
 * handing it to the workspace on every key costs more than a frame. Saving and closing take the
 * held-back text first (see the pending-edits event).
 */
export const DEFERRED_REPORT_CHARS = 200_000;

/** The window event editors answer by reporting the text they hold back. */
export const PENDING_EDITS_EVENT = 'tessel:flush-edits';

/** Makes every editor report the edits it holds back, synchronously. */
export function flushPendingEdits(): void {
  if (typeof window !== 'undefined') window.dispatchEvent(new Event(PENDING_EDITS_EVENT));
}

/** Answers the pending-edits event with `flush` (a stable function) while the component is mounted. */
export function usePendingEdits(flush: () => void): void {
  useEffect(() => {
    window.addEventListener(PENDING_EDITS_EVENT, flush);
    return () => window.removeEventListener(PENDING_EDITS_EVENT, flush);
  }, [flush]);
}
