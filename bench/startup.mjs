// Start-up benchmark: time from process start to the window shown with its first frame drawn, and
// the resident memory of every process of the app (UI, web and network processes) once shown.
// Usage: node bench/startup.mjs [runs]   (runs on a virtual display when none is set)
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const binary = process.env.TESSEL_BINARY ?? join(root, 'build', 'tessel');
const runs = Number(process.argv[2] ?? 7);
const sample = join(root, 'resources', 'welcome.md');

async function display() {
  if (process.env.DISPLAY) return { name: process.env.DISPLAY, stop() {} };
  for (let n = 150; n < 250; n += 1) {
    if (existsSync(`/tmp/.X11-unix/X${n}`)) continue;
    const server = spawn('Xvfb', [`:${n}`, '-screen', '0', '1400x1000x24', '-nolisten', 'tcp'], { stdio: 'ignore' });
    for (let i = 0; i < 100 && !existsSync(`/tmp/.X11-unix/X${n}`); i += 1) await sleep(50);
    if (existsSync(`/tmp/.X11-unix/X${n}`)) return { name: `:${n}`, stop: () => server.kill() };
    server.kill();
  }
  throw new Error('no display');
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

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

const safeList = (path) => { try { return readdirSync(path); } catch { return []; } };
const safeRead = (path) => { try { return readFileSync(path, 'utf8'); } catch { return ''; } };

function residentKiB(pid) {
  const match = safeRead(`/proc/${pid}/status`).match(/^VmRSS:\s+(\d+) kB/m);
  return match ? Number(match[1]) : 0;
}

async function once(screen) {
  const home = mkdtempSync(join(tmpdir(), 'tessel-bench-'));
  const started = process.hrtime.bigint();
  const child = spawn(binary, [sample], {
    env: { ...process.env, DISPLAY: screen, XDG_DATA_HOME: home, TESSEL_STARTUP_TRACE: '1' },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  const shownMs = await new Promise((done, fail) => {
    let text = '';
    const timer = setTimeout(() => fail(new Error(`no first frame within 30 s:\n${text}`)), 30000);
    child.stderr.on('data', (chunk) => {
      text += chunk;
      if (text.includes('tessel: first frame drawn')) {
        clearTimeout(timer);
        done(Number(process.hrtime.bigint() - started) / 1e6);
      }
    });
  });
  await sleep(1500); // let the page settle before measuring memory
  const processes = descendants(child.pid);
  const rssKiB = processes.reduce((sum, pid) => sum + residentKiB(pid), 0);
  child.kill('SIGTERM');
  await new Promise((done) => child.once('exit', done));
  rmSync(home, { recursive: true, force: true });
  return { shownMs, rssMiB: rssKiB / 1024, processes: processes.length };
}

const stats = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return { min: sorted[0], median: sorted[Math.floor(sorted.length / 2)], max: sorted[sorted.length - 1] };
};

const screen = await display();
try {
  await once(screen.name); // warm the file-system cache
  const results = [];
  for (let i = 0; i < runs; i += 1) results.push(await once(screen.name));
  const shown = stats(results.map((r) => r.shownMs));
  const rss = stats(results.map((r) => r.rssMiB));
  console.log(`runs: ${runs} (after one warm-up run), processes per run: ${results[0].processes}`);
  console.log(`start to first frame shown (ms): min ${shown.min.toFixed(0)}, median ${shown.median.toFixed(0)}, max ${shown.max.toFixed(0)}`);
  console.log(`resident memory once shown, all processes (MiB): min ${rss.min.toFixed(1)}, median ${rss.median.toFixed(1)}, max ${rss.max.toFixed(1)}`);
} finally {
  screen.stop();
}
