// Opening benchmark: a 1 MB and a 20 MiB text file dropped on the running app. Reports the
// workspace's own "open:start" → "open:ready" time, the time from the drop to the editor's first
// lines on screen, the longest frame while opening (how long the window froze), and
// keystroke-to-paint latency when typing at the end of each document (key
// event → the frame after the editor's DOM changed).
// Usage: node bench/open.mjs [keystrokes]
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Key } from '../tests/e2e/node_modules/selenium-webdriver/index.js';
import { launch, makeHome, removeHome, stopDisplay, waitFor } from '../tests/e2e/harness.mjs';
import { KEY_TO_PAINT, median, percentile } from './measure.mjs';

const keystrokes = Number(process.argv[2] ?? 30);

function textOfSize(bytes) {
  const line = 'The quick brown fox jumps over the lazy dog; 0123456789 — ÅÉÎÕÜ.\n';
  return line.repeat(Math.ceil(bytes / Buffer.byteLength(line))).slice(0, bytes);
}


async function measure(label, bytes) {
  const home = makeHome('tessel-bench-');
  const file = join(home.root, `${label}.txt`);
  writeFileSync(file, textOfSize(bytes));
  const app = await launch({ home });
  try {
    await waitFor(async () => app.driver.executeScript('return !!document.querySelector("[data-tl-workspace]")'), 20000);
    // A running app: the start-up work is over and the editor's code has loaded while idle.
    await new Promise((resolve) => setTimeout(resolve, 3000));
    // The longest gap between two frames while the file opens: how long the window was frozen.
    await app.driver.executeScript(`
      window.__benchOpenAt = performance.now();
      window.__longestFrameGap = 0;
      window.__framesRunning = true;
      let last = performance.now();
      const frame = (now) => {
        window.__longestFrameGap = Math.max(window.__longestFrameGap, now - last);
        last = now;
        if (window.__framesRunning) requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);`);
    await app.call('e2e_drop', { paths: [file] });
    const shown = await waitFor(async () => app.driver.executeScript(
      'return !!document.querySelector("[data-tl-active] [data-tl-text-editor] .cm-line, [data-tl-layer][data-tl-active=\\"true\\"] .cm-line")'), 120000, 20);
    if (!shown) throw new Error(`${label}: the document never showed`);
    // From the drop to the editor's first lines on screen (within the 20 ms polling step).
    const shownMs = await app.driver.executeScript('return performance.now() - window.__benchOpenAt');
    const frozenMs = await app.driver.executeScript('window.__framesRunning = false; return window.__longestFrameGap;');
    const openMs = await app.driver.executeScript(`
      const marks = JSON.parse(localStorage.getItem('tl.diagnostics') || '[]').filter((e) => e.kind === 'perf' && e.msg === 'open:ready');
      const fromMark = marks.length ? parseFloat(/([0-9.]+)ms$/.exec(marks.at(-1).detail ?? '')?.[1] ?? 'NaN') : NaN;
      return fromMark;`);

    // Type at the very end of the document and time each key to the frame that shows it.
    const content = await app.driver.findElement({ css: '.cm-content' });
    await content.click();
    await content.sendKeys(Key.chord(Key.CONTROL, Key.END));
    await app.driver.executeScript(KEY_TO_PAINT, '.cm-content');
    for (let i = 0; i < keystrokes; i += 1) {
      await content.sendKeys('x');
      await new Promise((resolve) => setTimeout(resolve, 30));
    }
    await waitFor(async () => (await app.driver.executeScript('return window.__latencies.length')) >= keystrokes, 10000);
    const latencies = await app.driver.executeScript('return window.__latencies');
    return { label, bytes, openMs: Math.round(openMs), shownMs: Math.round(shownMs), longestFrameMs: Math.round(frozenMs), keyMedianMs: +median(latencies).toFixed(1), keyP95Ms: +percentile(latencies, 0.95).toFixed(1) };
  } finally {
    await app.quit();
    removeHome(home);
  }
}

const results = [];
for (const [label, bytes] of [['one-megabyte', 1_000_000], ['twenty-mebibytes', 20 * 1024 * 1024 - 4096]]) results.push(await measure(label, bytes));
stopDisplay();
console.table(results);
