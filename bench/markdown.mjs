// Markdown benchmark. Three figures for the Markdown pane, each the median of a few runs:
//
// 1. A 1 MB Markdown file opened from the command line (no WebDriver: the binary is started the way
//    a user starts it, on a private Xvfb). The window is captured every 50 ms; "first screen
//    settled" is the last capture whose document area (the window without the sidebar, the title
//    bar, the status bar and the scroll bar) differs from the one before by more than a 3×3 box.
//    Reported from the process start and from the workspace's own "open:start" record (read from
//    the app's event log), with the whole window's last change beside it.
// 2. Typing at the end of a 10,000-line Markdown document in the hybrid editor (through WebDriver):
//    each key event to the frame after the editor's DOM changed, 95th percentile.
// 3. Memory: the summed proportional set size (PSS) of the app's processes at the end of run 1,
//    beside the same figure for the app started with no document.
//
// Fixtures come from the shared perf generator when it is there (the same files the desktop
// Markdown editors were measured with), else from a generator of our own.
// Usage: node bench/markdown.mjs [runs=3] [watch seconds=12]
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Key } from '../tests/e2e/node_modules/selenium-webdriver/index.js';
import { binary, ensureDisplay, launch, makeHome, removeHome, stopDisplay, waitFor } from '../tests/e2e/harness.mjs';
import { KEY_TO_PAINT, median, percentile } from './measure.mjs';

const runs = Number(process.argv[2] ?? 3);
const watchMs = Number(process.argv[3] ?? 12) * 1000;
const keystrokes = 60;
const SHARED_GENERATOR = '/work/shared/perf/gen-text.py';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---------------------------------------------------------------------------
// Fixtures

function ownMarkdown(bytes) {
  const words = 'render cache margin config selection style parser thread figure height image viewer option block stream column page setting footer chapter editor response decoder'.split(' ');
  let seed = 7;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
  const word = () => words[Math.floor(next() * words.length)];
  const sentence = (n) => Array.from({ length: n }, word).join(' ');
  const parts = [];
  let size = 0;
  for (let i = 1; size < bytes; i += 1) {
    const section = [
      `## ${i} ${sentence(3)}`,
      `${sentence(12)} **${word()}** ${sentence(8)} \`${word()}\` [${word()}](https://example.org/${word()}) ${sentence(10)}.\n${sentence(14)}.`,
      `- ${sentence(6)}\n- ${sentence(5)}\n  - ${sentence(4)}`,
      `\`\`\`js\nconst ${word()} = ${i};\nfunction ${word()}() { return ${i} * 2; }\n\`\`\``,
      `| a | b | c |\n|---|---|---|\n| ${word()} | ${i} | ${word()} |\n| ${word()} | ${i * 3} | ${word()} |`,
      `> ${sentence(12)}`,
    ].join('\n\n');
    parts.push(section);
    size += section.length + 2;
  }
  return parts.join('\n\n').slice(0, bytes);
}

function fixtures(dir) {
  const big = join(dir, 'md-1mb.md');
  const lines = join(dir, 'md-10k-lines.md');
  if (existsSync(SHARED_GENERATOR)) {
    writeFileSync(big, execFileSync('python3', [SHARED_GENERATOR, 'md', '1048576'], { maxBuffer: 64 << 20 }));
    writeFileSync(lines, execFileSync('python3', [SHARED_GENERATOR, 'md-lines', '10000'], { maxBuffer: 64 << 20 }));
  } else {
    writeFileSync(big, ownMarkdown(1 << 20));
    writeFileSync(lines, `${ownMarkdown(420_000).split('\n').slice(0, 10000).join('\n')}\n`);
  }
  return { big, lines };
}

// ---------------------------------------------------------------------------
// Window captures (xwd): the pixels of a window and the box in which two captures differ

function capture(display, window) {
  const result = spawnSync('xwd', ['-silent', '-id', window], { env: { ...process.env, DISPLAY: display }, maxBuffer: 64 << 20 });
  if (result.status !== 0 || result.stdout.length < 100) return null;
  const data = result.stdout;
  const field = (i) => data.readUInt32BE(i * 4);
  const headerSize = field(0);
  const width = field(4);
  const height = field(5);
  const bitsPerPixel = field(11);
  const bytesPerLine = field(12);
  const colours = field(19);
  const start = headerSize + colours * 12;
  if (bitsPerPixel !== 32) return null;
  return { width, height, bytesPerLine, pixels: data.subarray(start, start + bytesPerLine * height) };
}

/**
 * The app's tooltip windows over its main window, in window coordinates. The pointer rests in the
 * middle of this virtual screen (it cannot be parked in a corner, as it was for the desktop
 * editors), so tooltips of what lies under it come and go while the document loads; the window's
 * pixels under them are not the document's. Without a window manager the main window sits at the
 * screen's origin, so screen and window coordinates are the same.
 */
function popups(display, main) {
  const tree = spawnSync('xwininfo', ['-root', '-tree'], { env: { ...process.env, DISPLAY: display }, encoding: 'utf8' }).stdout;
  const rects = [];
  for (const match of tree.matchAll(/^\s+(0x[0-9a-f]+) "Tessel".*?\s(\d+)x(\d+)\+(-?\d+)\+(-?\d+)/gm)) {
    const [, id, width, height, x, y] = match;
    if (Number(id) === Number(main) || Number(width) < 16 || Number(height) < 16) continue;
    rects.push({ left: Number(x), top: Number(y), right: Number(x) + Number(width), bottom: Number(y) + Number(height) });
  }
  return rects;
}

/**
 * How far a colour channel may move without counting: the webview paints the same text again now
 * and then (as the document below grows) with its edges a few levels apart (at most 3 of 255 seen),
 * which no one can see.
 */
const TOLERANCE = 8;

/** Whether two captures differ inside `area`, outside the rectangles `masks`, by more than a 3×3 box. */
function changed(a, b, area, masks = []) {
  if (!a || !b || a.width !== b.width || a.height !== b.height) return true;
  let left = Infinity;
  let right = -1;
  let top = Infinity;
  let bottom = -1;
  for (let y = area.top; y < area.bottom; y += 1) {
    const row = y * a.bytesPerLine;
    for (let x = area.left; x < area.right; x += 1) {
      const i = row + x * 4;
      if (Math.abs(a.pixels[i] - b.pixels[i]) > TOLERANCE || Math.abs(a.pixels[i + 1] - b.pixels[i + 1]) > TOLERANCE || Math.abs(a.pixels[i + 2] - b.pixels[i + 2]) > TOLERANCE) {
        if (masks.some((mask) => x >= mask.left && x < mask.right && y >= mask.top && y < mask.bottom)) continue;
        if (x < left) left = x;
        if (x > right) right = x;
        if (y < top) top = y;
        if (y > bottom) bottom = y;
      }
    }
  }
  // Bigger than a text caret in both directions, as the desktop editors were measured.
  return right >= 0 && right - left >= 3 && bottom - top >= 3;
}

function windowOf(display, pid) {
  const result = spawnSync('xdotool', ['search', '--onlyvisible', '--pid', String(pid)], { env: { ...process.env, DISPLAY: display }, encoding: 'utf8' });
  const ids = result.stdout.trim().split('\n').filter(Boolean);
  for (const id of ids) {
    const geometry = spawnSync('xdotool', ['getwindowgeometry', '--shell', id], { env: { ...process.env, DISPLAY: display }, encoding: 'utf8' }).stdout;
    if (Number(/WIDTH=(\d+)/.exec(geometry)?.[1] ?? 0) >= 64) return id;
  }
  return null;
}

function treePids(root) {
  const parents = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // Gone meanwhile.
    }
  }
  const inTree = (pid) => {
    for (let p = pid; p > 1; p = parents.get(p) ?? 0) if (p === root) return true;
    return false;
  };
  return [...parents.keys()].filter(inTree);
}

/** PSS of a process and its descendants, in MB. */
function pssMb(root) {
  let kb = 0;
  for (const pid of treePids(root)) {
    try {
      kb += Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))?.[1] ?? 0);
    } catch {
      // Gone meanwhile.
    }
  }
  return Math.round(kb / 1024);
}

function events(dataHome) {
  try {
    return readFileSync(join(dataHome, 'Tessel', 'logs', 'events.jsonl'), 'utf8')
      .split('\n')
      .filter(Boolean)
      .map((line) => JSON.parse(line));
  } catch {
    return [];
  }
}

// ---------------------------------------------------------------------------
// 1 and 3: opening from the command line, and memory

async function openRun(display, file) {
  const home = mkdtempSync(join(tmpdir(), 'tessel-md-bench-'));
  const env = { ...process.env, DISPLAY: display, XDG_DATA_HOME: home, GDK_BACKEND: 'x11' };
  delete env.WAYLAND_DISPLAY;
  const startedAt = Date.now();
  const child = spawn(binary, file ? [file] : [], { env, stdio: 'ignore' });
  try {
    let window = null;
    await waitFor(() => (window = windowOf(display, child.pid)) !== null, 30000, 20);
    if (!window) throw new Error('no window');
    let previous = null;
    let previousMasks = [];
    let lastDocument = 0;
    let lastWindow = 0;
    const until = Date.now() + watchMs;
    while (Date.now() < until) {
      const at = Date.now() - startedAt;
      const now = capture(display, window);
      if (now && previous) {
        // The document: right of the sidebar, below the title bar, above the status bar, left of the scroll bar.
        const area = { left: 260, top: 40, right: now.width - 18, bottom: now.height - 34 };
        const current = popups(display, window);
        const masks = [...current, ...previousMasks];
        if (changed(previous, now, { left: 0, top: 0, right: now.width, bottom: now.height }, masks)) lastWindow = at;
        if (changed(previous, now, area, masks)) lastDocument = at;
        previousMasks = current;
      }
      if (now) previous = now;
      await sleep(50);
    }
    const pss = pssMb(child.pid);
    const log = events(home);
    const openStart = log.find((event) => event.name === 'open:start')?.ts_ms;
    return { lastDocument, lastWindow, pss, openStartMs: openStart ? openStart - startedAt : null };
  } finally {
    child.kill('SIGTERM');
    await waitFor(() => child.exitCode !== null || child.signalCode !== null, 5000);
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
    rmSync(home, { recursive: true, force: true });
  }
}

// ---------------------------------------------------------------------------
// 2: typing at the end of a long document

async function typingRun(file) {
  const home = makeHome('tessel-md-bench-');
  const app = await launch({ home, args: [file] });
  try {
    await app.waitForBridge();
    const loaded = await waitFor(
      async () => app.driver.executeScript('const e = document.querySelector("[aria-label=\\"Markdown Hybrid editor\\"]"); return !!e && !e.hasAttribute("data-tl-loading")'),
      180000,
      200,
    );
    if (!loaded) throw new Error('the document never finished loading');
    // Let the work of opening settle before typing.
    await sleep(3000);
    const editor = await app.driver.findElement({ css: '[aria-label="Markdown Hybrid editor"]' });
    await app.driver.executeScript('const s = document.querySelector("[data-tl-hybrid-scroll]"); s.scrollTop = s.scrollHeight;');
    const last = await app.driver.findElement({ css: '[aria-label="Markdown Hybrid editor"] > p:last-of-type' });
    await last.click();
    await editor.sendKeys(Key.chord(Key.CONTROL, Key.END));
    await app.driver.executeScript(KEY_TO_PAINT, '[aria-label="Markdown Hybrid editor"]');
    for (let i = 0; i < keystrokes; i += 1) {
      await editor.sendKeys(i % 8 === 7 ? ' ' : 'x');
      await sleep(40);
    }
    await waitFor(async () => (await app.driver.executeScript('return window.__latencies.length')) >= keystrokes - 2, 10000);
    return await app.driver.executeScript('return window.__latencies');
  } catch (error) {
    console.error(`typing run failed: ${error.name} ${error.message}\n${app.stderr().slice(-2000)}`);
    throw error;
  } finally {
    await app.quit();
    removeHome(home);
  }
}

// ---------------------------------------------------------------------------

const dir = mkdtempSync(join(tmpdir(), 'tessel-md-fixtures-'));
try {
  const { big, lines } = fixtures(dir);
  const display = await ensureDisplay();
  // A first start warms the page cache and the display.
  const typingOnly = process.env.BENCH_ONLY === 'typing';
  if (!typingOnly) await openRun(display, big);
  const open = [];
  const empty = [];
  for (let i = 0; i < (typingOnly ? 0 : runs); i += 1) {
    open.push(await openRun(display, big));
    empty.push(await openRun(display, null));
  }
  const latencies = [];
  for (let i = 0; i < Math.max(1, Math.min(runs, 2)); i += 1) latencies.push(...(await typingRun(lines)));
  stopDisplay();
  const pick = (key, list = open) => median(list.map((run) => run[key]).filter((value) => value !== null));
  const fromOpen = open.filter((run) => run.openStartMs !== null).map((run) => run.lastDocument - run.openStartMs);
  console.table([
    { figure: 'process start → first screen settled (ms)', median: pick('lastDocument'), runs: open.map((run) => run.lastDocument).join(' ') },
    { figure: 'open:start → first screen settled (ms)', median: median(fromOpen), runs: fromOpen.join(' ') },
    { figure: 'process start → last change of the window (ms)', median: pick('lastWindow'), runs: open.map((run) => run.lastWindow).join(' ') },
    { figure: 'process start → open:start (ms)', median: pick('openStartMs'), runs: open.map((run) => run.openStartMs).join(' ') },
    { figure: 'PSS with the 1 MB file (MB)', median: pick('pss'), runs: open.map((run) => run.pss).join(' ') },
    { figure: 'PSS with no document (MB)', median: pick('pss', empty), runs: empty.map((run) => run.pss).join(' ') },
    { figure: 'keystroke → paint, 10,000 lines, median (ms)', median: +median(latencies).toFixed(1), runs: latencies.length },
    { figure: 'keystroke → paint, 10,000 lines, 95th percentile (ms)', median: +percentile(latencies, 0.95).toFixed(1), runs: latencies.length },
  ]);
  console.log(`load average: ${readFileSync('/proc/loadavg', 'utf8').trim()}`);
} finally {
  rmSync(dir, { recursive: true, force: true });
}
