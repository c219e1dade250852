// What the benchmarks share: order statistics, and the page script that times
// each keystroke to the frame that shows it.

const sorted = (values) => [...values].sort((a, b) => a - b);

export const median = (values) => sorted(values)[Math.floor(values.length / 2)];

/** The nearest-rank percentile (`p` from 0 to 1). */
export const percentile = (values, p) => sorted(values)[Math.max(0, Math.min(values.length - 1, Math.ceil(values.length * p) - 1))];

/** "median [min–max]", rounded. */
export const range = (values) => `${Math.round(median(values))} [${Math.round(sorted(values)[0])}–${Math.round(sorted(values).at(-1))}]`;

/**
 * A page script (argument: a CSS selector) that records in `window.__latencies`
 * the time from each key press to the frame after the element matched by the
 * selector changes.
 */
export const KEY_TO_PAINT = `
  window.__latencies = [];
  const target = document.querySelector(arguments[0]);
  let pending = null;
  document.addEventListener('keydown', (event) => { pending = event.timeStamp; }, true);
  new MutationObserver(() => {
    if (pending === null) return;
    const start = pending;
    pending = null;
    requestAnimationFrame(() => window.__latencies.push(performance.now() - start));
  }).observe(target, { subtree: true, childList: true, characterData: true });`;
