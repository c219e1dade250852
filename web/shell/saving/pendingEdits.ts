// Edits an editor holds back while typing goes on (a long document reports its text once typing
// pauses, not per key). Before anything reads the documents' text to save it or to decide whether
// closing loses work, the editors hand over what they hold.

/** The window event editors answer by reporting the text they hold back. */
export const PENDING_EDITS_EVENT = 'tessel:flush-edits';

/** Makes every editor report the edits it holds back, synchronously. */
export function flushPendingEdits(): void {
  if (typeof window !== 'undefined') window.dispatchEvent(new Event(PENDING_EDITS_EVENT));
}
