// Image viewer benchmark, on a virtual display unless one is set:
//  - opening a 4000 × 3000 PNG and JPEG from the command line: process start → picture painted, and
//    the workspace's "open:start" → picture painted (the pane's "image:painted" mark, set two frames
//    after the picture went on screen);
//  - stepping to the next of 50 sibling photos (4000 × 3000 JPEG) with the arrow key: key → the new
//    picture painted, median and p95, with a key held down and while browsing (the next picture is
//    decoded ahead while one is looked at);
//  - the resident memory of all the app's processes with the first photo shown, after stepping
//    through all 50, and once more after a pause (decoded pictures left behind must be released).
// Fixtures are made with ImageMagick on the first run and kept in $TESSEL_BENCH_IMAGES
// (default: the system temporary folder). Usage: node bench/image.mjs [open runs per type, 0: stepping only]
import { spawnSync } from 'node:child_process';
import { randomUUID } from 'node:crypto';
import { existsSync, mkdirSync, readdirSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Key } from '../tests/e2e/node_modules/selenium-webdriver/index.js';
import { launch, makeHome, removeHome, stopDisplay, waitFor } from '../tests/e2e/harness.mjs';
import { median, percentile, range } from './measure.mjs';

const runs = Number(process.argv[2] ?? 5);
const STEPS = 50;
const fixtures = process.env.TESSEL_BENCH_IMAGES ?? join(tmpdir(), 'tessel-bench-images');
const convert = existsSync('/usr/bin/convert') ? '/usr/bin/convert' : 'convert';
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

function magick(...args) {
  const result = spawnSync(convert, args, { encoding: 'utf8' });
  if (result.status !== 0) throw new Error(`convert ${args.join(' ')}: ${result.stderr}`);
}

// The same photo-like picture as the side-by-side harness: seeded plasma, slightly blurred.
function makeFixtures() {
  mkdirSync(join(fixtures, 'steps'), { recursive: true });
  const png = join(fixtures, 'photo-4000x3000.png');
  const jpg = join(fixtures, 'photo-4000x3000.jpg');
  if (!existsSync(png)) {
    console.error('making the 4000 × 3000 photos (a few minutes, once)…');
    magick('-seed', '7', '-size', '4000x3000', 'plasma:fractal', '-blur', '0x1.5', '-depth', '8', '-strip', png);
  }
  if (!existsSync(jpg)) magick(png, '-quality', '90', jpg);
  for (let i = 1; i <= STEPS; i += 1) {
    const target = join(fixtures, 'steps', `photo-${String(i).padStart(2, '0')}.jpg`);
    if (!existsSync(target)) magick(png, '-roll', `+${i * 73}+${i * 41}`, '-modulate', `${90 + (i % 5) * 5}`, '-quality', '88', target);
  }
  return { png, jpg, steps: readdirSync(join(fixtures, 'steps')).sort().map((name) => join(fixtures, 'steps', name)) };
}

// ---------------------------------------------------------------------------
// Processes

const safeRead = (path) => { try { return readFileSync(path, 'utf8'); } catch { return ''; } };
const safeList = (path) => { try { return readdirSync(path); } catch { return []; } };

function pidsWithArgument(marker) {
  return safeList('/proc').filter((entry) => /^\d+$/.test(entry) && safeRead(`/proc/${entry}/cmdline`).split('\0').includes(marker)).map(Number);
}

function descendants(pid) {
  const all = [pid];
  for (let i = 0; i < all.length; i += 1) {
    for (const task of safeList(`/proc/${all[i]}/task`)) {
      const children = safeRead(`/proc/${all[i]}/task/${task}/children`).trim();
      if (children) all.push(...children.split(/\s+/).map(Number));
    }
  }
  return all;
}

const residentMiB = (pid) => descendants(pid).reduce((sum, p) => sum + Number(/^VmRSS:\s+(\d+) kB/m.exec(safeRead(`/proc/${p}/status`))?.[1] ?? 0), 0) / 1024;

/** When a process started, in milliseconds since 1970 (to the kernel's 10 ms tick). */
function startedAt(pid) {
  const boot = Number(/^btime (\d+)/m.exec(safeRead('/proc/stat'))[1]);
  const stat = safeRead(`/proc/${pid}/stat`);
  const ticks = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[19]);
  const hz = Number(spawnSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).stdout.trim() || 100);
  return boot * 1000 + (ticks * 1000) / hz;
}

// ---------------------------------------------------------------------------
// The page

const paintedMarks = (app) => app.driver.executeScript('return performance.getEntriesByName("image:painted").map((m) => performance.timeOrigin + m.startTime)');

async function openStartAt(app) {
  const ring = await app.driver.executeScript('return localStorage.getItem("tl.diagnostics")');
  const entry = JSON.parse(ring ?? '[]').filter((e) => e.msg === 'open:start').at(-1);
  return entry ? Date.parse(entry.t) : Number.NaN;
}

async function openOnce(file) {
  const home = makeHome('tessel-bench-');
  const marker = `--bench-run-${randomUUID()}`;
  const app = await launch({ home, args: [marker, file] });
  try {
    if (!(await waitFor(async () => (await paintedMarks(app)).length > 0, 60000, 20))) throw new Error(`${file}: never painted`);
    const [painted] = await paintedMarks(app);
    const [pid] = pidsWithArgument(marker);
    return { fromProcess: painted - startedAt(pid), fromOpen: painted - (await openStartAt(app)) };
  } finally {
    await app.quit();
    removeHome(home);
  }
}

async function stepping(steps, pauseMs) {
  const home = makeHome('tessel-bench-');
  const marker = `--bench-run-${randomUUID()}`;
  const app = await launch({ home, args: [marker, steps[0]] });
  try {
    if (!(await waitFor(async () => (await paintedMarks(app)).length > 0, 60000, 20))) throw new Error('the first photo never painted');
    const [pid] = pidsWithArgument(marker);
    await sleep(2000);
    const memoryFirst = residentMiB(pid);
    // Each key's time in the page, and the painted mark that follows it.
    await app.driver.executeScript(`
      window.__benchKeys = [];
      window.addEventListener('keydown', (event) => window.__benchKeys.push(performance.timeOrigin + event.timeStamp), true);`);
    const times = [];
    for (let i = 1; i < steps.length; i += 1) {
      const before = (await paintedMarks(app)).length;
      await app.driver.executeScript('document.activeElement?.blur()');
      await app.driver.actions().sendKeys(Key.ARROW_RIGHT).perform();
      if (!(await waitFor(async () => (await paintedMarks(app)).length > before, 30000, 10))) throw new Error(`step ${i} never painted`);
      const painted = (await paintedMarks(app)).at(-1);
      const key = (await app.driver.executeScript('return window.__benchKeys')).at(-1);
      times.push(painted - key);
      await sleep(pauseMs);
    }
    const memorySteps = residentMiB(pid);
    await sleep(5000);
    const memoryRest = residentMiB(pid);
    return { times, memoryFirst, memorySteps, memoryRest };
  } finally {
    await app.quit();
    removeHome(home);
  }
}


const { png, jpg, steps } = makeFixtures();
try {
  if (runs > 0) {
    await openOnce(png); // warm-up: page cache, first-use costs of the display
    const opened = { png: [], jpg: [] };
    for (let round = 0; round < runs; round += 1) {
      for (const [kind, file] of round % 2 ? [['jpg', jpg], ['png', png]] : [['png', png], ['jpg', jpg]]) opened[kind].push(await openOnce(file));
    }
    console.log(`Opening a 4000 × 3000 picture from the command line, ${runs} runs each after one warm-up, median [min–max] ms:`);
    for (const kind of ['png', 'jpg']) {
      console.log(`  ${kind}: process start → painted ${range(opened[kind].map((r) => r.fromProcess))}; open:start → painted ${range(opened[kind].map((r) => r.fromOpen))}`);
    }
  }
  // A key held down (a step every 150 ms after the last picture painted), then browsing (a second's look at each).
  for (const [label, pause] of [['held key', 150], ['browsing', 1000]]) {
    const step = await stepping(steps, pause);
    console.log(`Stepping through ${steps.length} photos (4000 × 3000 JPEG), ${label}, key → painted: median ${Math.round(median(step.times))} ms, p95 ${Math.round(percentile(step.times, 0.95))} ms, max ${Math.round(Math.max(...step.times))} ms`);
    console.log(`  resident memory, all processes: first photo ${step.memoryFirst.toFixed(0)} MiB, after ${steps.length - 1} steps ${step.memorySteps.toFixed(0)} MiB, 5 s later ${step.memoryRest.toFixed(0)} MiB`);
  }
} finally {
  stopDisplay();
}
