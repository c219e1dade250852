// PDF viewer benchmark (not part of the test command). Two files opened from the command line:
//   - a 1,000-page text PDF (the perf harness's pdf-1000p.pdf: enscript + ps2pdf)
//   - a ~150 MB image-heavy PDF (one JPEG photo per page, written here)
// For each: process start → first page painted sharp, and the workspace's "open:start" → that
// moment, read from the app's own diagnostic log ("pdf:first-page" is logged on the frame after
// the first canvas is drawn at full resolution). Then a steady scroll through 100 pages of the
// 1,000-page file: frames over 50 ms, canvases still held and memory at the end.
// Usage: node bench/pdf.mjs [runs] [--fixtures (only write the files)]   (needs Xvfb, enscript, ghostscript, imagemagick)
// Environment: PERF_DIR (the shared perf harness, for gen-text.py), FIXTURES (default /tmp/tessel-pdf-bench).
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync, openSync, writeSync, closeSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { binary, ensureDisplay, launch, makeHome, removeHome, stopDisplay, waitFor } from '../tests/e2e/harness.mjs';
import { median } from './measure.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const onlyFixtures = process.argv.includes('--fixtures');
const runs = Number(process.argv.slice(2).find((arg) => /^\d+$/.test(arg)) ?? 5);
const fixtures = process.env.FIXTURES ?? join(tmpdir(), 'tessel-pdf-bench');
mkdirSync(fixtures, { recursive: true });

function sh(command, args, options = {}) {
  const result = spawnSync(command, args, { encoding: 'utf8', maxBuffer: 1 << 26, ...options });
  if (result.status !== 0) throw new Error(`${command} ${args.join(' ')} failed: ${result.stderr}`);
  return result.stdout;
}

// --- Fixtures ------------------------------------------------------------------------------------

function textPdf() {
  const out = join(fixtures, 'pdf-1000p.pdf');
  if (existsSync(out)) return out;
  const perf = [process.env.PERF_DIR, '/work/shared/perf', resolve(here, '..', '..', 'shared', 'perf')].find((dir) => dir && existsSync(join(dir, 'gen-text.py')));
  if (!perf) throw new Error('gen-text.py of the perf harness not found: set PERF_DIR');
  // The same commands as the perf harness, so the file is the one the peers were measured on.
  writeFileSync(join(fixtures, 'pdf-source.txt'), sh('python3', [join(perf, 'gen-text.py'), 'pages', '1000']));
  sh('enscript', ['-q', '-B', '-f', 'Times-Roman11', '-M', 'A4', '-o', join(fixtures, 'pdf-1000p.ps'), join(fixtures, 'pdf-source.txt')]);
  sh('ps2pdf', ['-dPDFSETTINGS=/prepress', join(fixtures, 'pdf-1000p.ps'), out]);
  rmSync(join(fixtures, 'pdf-1000p.ps'));
  rmSync(join(fixtures, 'pdf-source.txt'));
  return out;
}

/** A PDF of about `bytes` bytes: one 2400 × 1800 photo-like JPEG per page, with a page label. */
function imagePdf(bytes = 150_000_000) {
  const out = join(fixtures, 'images-150mb.pdf');
  if (existsSync(out)) return out;
  const photo = join(fixtures, 'photo.jpg');
  sh(process.env.CONVERT ?? '/usr/bin/convert', ['-seed', '7', '-size', '2400x1800', 'plasma:fractal', '-blur', '0x1', '-quality', '95', photo]);
  const jpeg = readFileSync(photo);
  const pages = Math.max(1, Math.floor(bytes / (jpeg.length + 600)));
  const fd = openSync(out, 'w');
  let offset = 0;
  const offsets = [];
  const put = (data) => {
    const buffer = typeof data === 'string' ? Buffer.from(data, 'latin1') : data;
    writeSync(fd, buffer);
    offset += buffer.length;
  };
  const object = (n, body, stream) => {
    offsets[n] = offset;
    put(`${n} 0 obj\n${body}\n`);
    if (stream) {
      put('stream\n');
      put(stream);
      put('\nendstream\n');
    }
    put('endobj\n');
  };
  put('%PDF-1.4\n%\xe2\xe3\xcf\xd3\n');
  // 1 catalog, 2 pages, 3 font; page i: 4 + 3i page, 5 + 3i image, 6 + 3i content.
  const kids = Array.from({ length: pages }, (_, i) => `${4 + 3 * i} 0 R`).join(' ');
  object(1, '<< /Type /Catalog /Pages 2 0 R >>');
  object(2, `<< /Type /Pages /Kids [${kids}] /Count ${pages} >>`);
  object(3, '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>');
  for (let i = 0; i < pages; i += 1) {
    const [page, image, content] = [4 + 3 * i, 5 + 3 * i, 6 + 3 * i];
    const text = `q 720 0 0 540 36 60 cm /Im0 Do Q BT /F1 18 Tf 36 620 Td (Photograph ${i + 1} of ${pages}) Tj ET`;
    object(page, `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 792 660] /Resources << /XObject << /Im0 ${image} 0 R >> /Font << /F1 3 0 R >> >> /Contents ${content} 0 R >>`);
    object(image, `<< /Type /XObject /Subtype /Image /Width 2400 /Height 1800 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /DCTDecode /Length ${jpeg.length} >>`, jpeg);
    object(content, `<< /Length ${text.length} >>`, Buffer.from(text, 'latin1'));
  }
  const xref = offset;
  const count = 4 + 3 * pages;
  let table = `xref\n0 ${count}\n0000000000 65535 f \n`;
  for (let n = 1; n < count; n += 1) table += `${String(offsets[n]).padStart(10, '0')} 00000 n \n`;
  put(table);
  put(`trailer\n<< /Size ${count} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`);
  closeSync(fd);
  return out;
}

// --- Opening from the command line ---------------------------------------------------------------

function readEvents(dataHome) {
  const file = join(dataHome, 'Tessel', 'logs', 'events.jsonl');
  if (!existsSync(file)) return [];
  return readFileSync(file, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line));
}

/** One start of the app on `file`; answers the times of the first page from the start and from open:start. */
async function openOnce(file) {
  const display = await ensureDisplay();
  const dataHome = mkdtempSync(join(tmpdir(), 'tessel-pdf-bench-'));
  const started = Date.now();
  const child = spawn(binary, [file], { env: { ...process.env, DISPLAY: display, XDG_DATA_HOME: dataHome, GDK_BACKEND: 'x11' }, stdio: 'ignore' });
  let result = null;
  try {
    const seen = await waitFor(() => readEvents(dataHome).some((e) => e.name === 'pdf:first-page'), 60000, 20);
    if (!seen) throw new Error(`no first page for ${file}`);
    const events = readEvents(dataHome);
    const at = (name) => events.find((e) => e.name === name)?.ts_ms;
    result = { fromStart: at('pdf:first-page') - started, fromOpen: at('pdf:first-page') - at('open:start'), shown: at('app:shown') - started };
  } finally {
    child.kill('SIGTERM');
    await waitFor(() => child.exitCode !== null || child.signalCode !== null, 5000);
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
    rmSync(dataHome, { recursive: true, force: true });
  }
  return result;
}

const summary = (values) => `${median(values)} [${Math.min(...values)}–${Math.max(...values)}]`;

async function measureOpening(label, file) {
  await openOnce(file); // warm-up: page cache, fonts, the GL probe of a fresh display
  const samples = [];
  for (let i = 0; i < runs; i += 1) samples.push(await openOnce(file));
  return {
    file: label,
    size: `${(statSync(file).size / 1e6).toFixed(1)} MB`,
    'window shown (ms)': summary(samples.map((s) => s.shown)),
    'start → first page (ms)': summary(samples.map((s) => s.fromStart)),
    'open:start → first page (ms)': summary(samples.map((s) => s.fromOpen)),
  };
}

// --- Scrolling -----------------------------------------------------------------------------------

/** The process tree of the app started for `home` (found by its data directory in the environment). */
function appPids(home) {
  const pids = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      if (readFileSync(`/proc/${name}/environ`, 'latin1').includes(`XDG_DATA_HOME=${home.dataHome}\0`)) pids.push(name);
    } catch {
      // Gone meanwhile, or not ours to read.
    }
  }
  return pids;
}

function rssMb(pids) {
  let kb = 0;
  for (const pid of pids) {
    try {
      kb += Number(/^Rss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))?.[1] ?? 0);
    } catch {
      // Gone meanwhile.
    }
  }
  return Math.round(kb / 1024);
}

async function measureScroll(file, pages = 100, seconds = 25) {
  const home = makeHome('tessel-pdf-scroll-');
  const app = await launch({ home, args: [file] });
  try {
    const drawn = () => app.driver.executeScript('return !!document.querySelector("[data-tl-layer][data-tl-active=\\"true\\"] [data-pdf-layers] canvas")');
    if (!(await waitFor(drawn, 30000))) throw new Error('the first page never showed');
    await new Promise((done) => setTimeout(done, 2000));
    const before = rssMb(appPids(home));
    const result = JSON.parse(await app.driver.executeAsyncScript(`
      const [pages, seconds, done] = arguments;
      const scroller = document.querySelector('[data-tl-layer][data-tl-active="true"] [data-tl-pdf-scroller]');
      const frames = scroller.querySelectorAll('[data-pdf-frame]');
      const distance = frames[pages].offsetTop - frames[0].offsetTop;
      const gaps = [];
      const start = performance.now();
      let last = start;
      const step = (now) => {
        gaps.push(now - last);
        last = now;
        const t = Math.min(1, (now - start) / (seconds * 1000));
        scroller.scrollTop = t * distance;
        if (t < 1) requestAnimationFrame(step);
        else done(JSON.stringify({ frames: gaps.length, over50: gaps.filter((g) => g > 50).length, longest: Math.round(Math.max(...gaps)) }));
      };
      requestAnimationFrame(step);`, pages, seconds));
    await new Promise((done) => setTimeout(done, 3000));
    const held = await app.driver.executeScript(
      'return [...document.querySelectorAll("[data-tl-layer][data-tl-active=\\"true\\"] [data-pdf-layers] canvas")].filter((c) => c.width > 0).length',
    );
    const after = rssMb(appPids(home));
    return { pages, seconds, ...result, 'canvases held at the end': held, 'RSS before (MB)': before, 'RSS after (MB)': after };
  } finally {
    await app.quit();
    removeHome(home);
  }
}

const text = textPdf();
const images = imagePdf();
if (onlyFixtures) {
  console.log(`${text}\n${images}`);
  process.exit(0);
}
const opening = [await measureOpening('1,000-page text', text), await measureOpening('image-heavy', images)];
console.table(opening);
console.table([await measureScroll(text)]);
stopDisplay();
