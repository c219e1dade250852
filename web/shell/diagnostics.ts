// Diagnostic events of the front end. For now they go to the console; the
// batching client that hands them to the backend log takes over this module.

/** Marked first thing when the bundle starts, so start-up steps can be measured from it. */
export const BUNDLE_START_MARK = 'app:bundle-start';

export function markBundleStart(): void {
  try {
    performance.mark(BUNDLE_START_MARK);
  } catch {
    // Timing is best effort.
  }
}

export function logEvent(event: string, detail?: string): void {
  console.info(`[tessel] ${event}${detail === undefined ? '' : `: ${detail}`}`);
}

/** Records how long `name` took since the bundle started; best effort. */
export function markSinceStart(name: string): void {
  try {
    const measure = performance.measure(name, BUNDLE_START_MARK);
    logEvent(name, `${Math.round(measure.duration)}ms`);
  } catch {
    // No start mark (tests, bare pages): nothing to measure against.
  }
}
