// The end-to-end harness: starts the real Tessel binary under WebKitWebDriver (and Xvfb when no
// display is set), hands the test a selenium driver plus helpers to call the bridge, and cleans up.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, mkdirSync, readFileSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';
import { Builder, until } from 'selenium-webdriver';

const here = dirname(fileURLToPath(import.meta.url));
export const repoRoot = resolve(here, '..', '..');
export const binary = process.env.TESSEL_BINARY ?? join(repoRoot, 'build', 'tessel');

let xvfb = null;
let display = process.env.DISPLAY || null;

// One virtual display for the whole test file, started on first use.
export async function ensureDisplay() {
  if (display) return display;
  for (let number = 90 + Math.floor(Math.random() * 50); number < 200; number += 1) {
    if (existsSync(`/tmp/.X11-unix/X${number}`) || existsSync(`/tmp/.X${number}-lock`)) continue;
    const child = spawn('Xvfb', [`:${number}`, '-screen', '0', '1400x1000x24', '-nolisten', 'tcp'], { stdio: 'ignore' });
    const up = await waitFor(() => existsSync(`/tmp/.X11-unix/X${number}`), 5000);
    if (up) {
      // The display must not keep the test process alive; it is killed when the process exits.
      child.unref();
      xvfb = child;
      display = `:${number}`;
      process.on('exit', () => xvfb?.kill());
      return display;
    }
    child.kill();
  }
  throw new Error('could not start Xvfb');
}

export function stopDisplay() {
  xvfb?.kill();
  xvfb = null;
  if (!process.env.DISPLAY) display = null;
}

// A window manager on the file's display, for tests of what only a window manager does (maximising).
// Xvfb has none; openbox honours the EWMH requests GTK sends. Answers once it has taken over.
let windowManager = null;
export async function startWindowManager() {
  const screen = await ensureDisplay();
  if (windowManager) return;
  const env = { ...process.env, DISPLAY: screen };
  const managed = () => {
    const answer = spawnSync('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env, encoding: 'utf8' });
    return answer.status === 0 && /window id # 0x[0-9a-f]+/i.test(answer.stdout);
  };
  process.on('exit', () => windowManager?.kill());
  const deadline = Date.now() + 15000;
  // A display that has only just come up may turn the first connection away: start again then.
  while (Date.now() < deadline) {
    const child = spawn('openbox', ['--sm-disable'], { env, stdio: 'ignore' });
    child.unref();
    windowManager = child;
    child.on('exit', () => { if (windowManager === child) windowManager = null; });
    await waitFor(() => managed() || child.exitCode !== null || child.signalCode !== null, Math.max(0, deadline - Date.now()), 100);
    if (managed() && windowManager === child) return;
    child.kill();
    await new Promise((done) => setTimeout(done, 200));
  }
  windowManager?.kill();
  windowManager = null;
  throw new Error('the window manager did not take over the display');
}

// A check that met an element as it left the page (WebDriver's stale element) counts as not yet.
export async function waitFor(check, timeoutMs, intervalMs = 50) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const met = await Promise.resolve()
      .then(check)
      .catch((error) => (error?.name === 'StaleElementReferenceError' ? false : Promise.reject(error)));
    if (met) return true;
    if (Date.now() > deadline) return false;
    await new Promise((done) => setTimeout(done, intervalMs));
  }
}

function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.unref();
    server.on('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

// Finds what `locator` names and acts on it. React may draw an element anew between the finding and
// the acting (a dialog settling, a pane's first frames); it is then found again.
export async function onFresh(driver, locator, act, timeoutMs = 5000) {
  for (let attempt = 1; ; attempt += 1) {
    try {
      return await act(await driver.wait(until.elementLocated(locator), timeoutMs));
    } catch (error) {
      if (error.name !== 'StaleElementReferenceError' || attempt === 5) throw error;
    }
  }
}

// A fresh, empty home for one app start: XDG_DATA_HOME points inside it, so nothing touches the
// real data directory. Its path is canonical, as the app answers paths, even where the temporary
// directory is reached through a link.
export function makeHome(prefix = 'tessel-e2e-') {
  const home = realpathSync(mkdtempSync(join(tmpdir(), prefix)));
  mkdirSync(join(home, 'data'), { recursive: true });
  return { root: home, dataHome: join(home, 'data'), dataDir: join(home, 'data', 'Tessel') };
}

export function writeFixture(dir, name, content) {
  const path = join(dir, name);
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, content);
  return path;
}

export function removeHome(home) {
  rmSync(home.root, { recursive: true, force: true });
}

// Starts Tessel under WebDriver. `bare` loads the start page without booting the front end, for
// backend contract tests; `program` runs another copy of the binary. Answers { driver, stderr(), invoke(), call(), quit() }.
// The session answers as soon as the page is loaded, while the window may still be hidden (it opens
// hidden and shows with the first frame): a page without a size yet. Unless `shown` is false, this
// waits for the window to show before handing the session over.
/** How long starting a WebDriver session may take before it counts as failed. */
const SESSION_START_MS = 60000;

export async function launch({ args = [], home, bare = false, env = {}, program = binary, shown = true } = {}) {
  const screen = await ensureDisplay();
  const port = await freePort();
  const childEnv = {
    ...process.env,
    DISPLAY: screen,
    XDG_DATA_HOME: home.dataHome,
    GDK_BACKEND: 'x11',
    ...(bare ? { TESSEL_E2E_BARE: '1' } : {}),
    ...env,
  };
  delete childEnv.WAYLAND_DISPLAY;
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], { env: childEnv, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  driverProcess.stdout.on('data', (chunk) => { output += chunk; });
  driverProcess.stderr.on('data', (chunk) => { output += chunk; });

  const ready = await waitFor(async () => {
    try {
      const response = await fetch(`http://127.0.0.1:${port}/status`);
      return response.ok;
    } catch {
      return false;
    }
  }, 10000);
  if (!ready) {
    driverProcess.kill();
    throw new Error(`WebKitWebDriver did not start:\n${output}`);
  }

  let driver;
  let timer;
  try {
    // A session whose browser never reports back would wait for good: it is given up after a while.
    driver = await Promise.race([
      new Builder()
        .usingServer(`http://127.0.0.1:${port}`)
        .withCapabilities({
          browserName: 'Tessel',
          'webkitgtk:browserOptions': { binary: program, args: ['--automation', ...args] },
        })
        .build(),
      new Promise((_, fail) => (timer = setTimeout(() => fail(new Error(`no session within ${SESSION_START_MS / 1000} s`)), SESSION_START_MS))),
    ]);
  } catch (error) {
    driverProcess.kill('SIGKILL');
    throw new Error(`could not start a session: ${error.message}\n${output}`);
  } finally {
    clearTimeout(timer);
  }
  await driver.manage().setTimeouts({ script: 30000 });
  if (shown) {
    const visible = () => driver.executeScript('return document.visibilityState === "visible" && innerWidth > 0').catch(() => false);
    if (!(await waitFor(visible, 20000))) {
      await driver.quit().catch(() => {});
      driverProcess.kill();
      throw new Error(`the window never showed:\n${output}`);
    }
  }

  const session = {
    driver,
    stderr: () => output,
    // Calls a backend command through the page's bridge; answers { ok, value }. The answer crosses
    // WebDriver as JSON text so that the order of its keys survives.
    invoke: async (command, commandArgs) => JSON.parse(await driver.executeAsyncScript(
      `const [command, args, done] = arguments;
       window.tesselShell.invoke(command, args).then(
         (value) => done(JSON.stringify({ ok: true, value })),
         (value) => done(JSON.stringify({ ok: false, value })));`, command, commandArgs)),
    call: async (name, callArgs) => JSON.parse(await driver.executeAsyncScript(
      `const [name, args, done] = arguments;
       window.tesselShell.call(name, args).then(
         (value) => done(JSON.stringify({ ok: true, value: value ?? null })),
         (value) => done(JSON.stringify({ ok: false, value })));`, name, callArgs)),
    async waitForBridge() {
      const ok = await waitFor(async () => driver.executeScript('return typeof window.tesselShell === "object" && document.readyState === "complete"'), 15000);
      if (!ok) throw new Error('the bridge never appeared');
    },
    async quit() {
      // The app may already be gone (an error is fine); a session that never ends is said, then killed.
      let timer;
      const ended = await Promise.race([
        driver.quit().then(() => true, () => true),
        new Promise((done) => (timer = setTimeout(() => done(false), 20000))),
      ]);
      clearTimeout(timer);
      if (!ended) console.error('the WebDriver session did not end within 20 s; its driver is killed');
      driverProcess.kill(ended ? 'SIGTERM' : 'SIGKILL');
      await waitFor(() => driverProcess.exitCode !== null || driverProcess.signalCode !== null, 5000);
    },
  };
  return session;
}

// Runs the binary directly (no WebDriver), for start-up paths that end before a window exists.
export function runDirect({ args = [], home, env = {}, timeoutMs = 20000, wrapper = [], cwd, program = binary } = {}) {
  const command = wrapper.length ? wrapper[0] : program;
  const commandArgs = wrapper.length ? [...wrapper.slice(1), program, ...args] : args;
  const result = spawnSync(command, commandArgs, {
    env: { ...process.env, XDG_DATA_HOME: home.dataHome, ...env },
    encoding: 'utf8',
    timeout: timeoutMs,
    cwd,
  });
  return { status: result.status, signal: result.signal, stderr: result.stderr ?? '', stdout: result.stdout ?? '' };
}

// Saves a PNG of the screen (for a human to look at) under tests/e2e/output/.
export async function screenshot(driver, name) {
  const dir = join(here, 'output');
  mkdirSync(dir, { recursive: true });
  // Drawn without compositing (no graphics processor), the webview takes a snapshot at its next
  // paint, which a page at rest never asks for: an empty element's opacity changes until the
  // snapshot is in, which repaints nothing visible.
  await driver.executeScript(`
    const dot = document.createElement('div');
    dot.setAttribute('data-tl-repaint', '');
    dot.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none;opacity:0.01';
    document.documentElement.appendChild(dot);
    let on = false;
    const timer = setInterval(() => { on = !on; dot.style.opacity = on ? '0.02' : '0.01'; }, 50);
    window.__tlRepaintStop = () => { clearInterval(timer); dot.remove(); };`);
  let data;
  try {
    data = await driver.takeScreenshot();
  } finally {
    await driver.executeScript('window.__tlRepaintStop?.()').catch(() => {});
  }
  const path = join(dir, `${name}.png`);
  writeFileSync(path, Buffer.from(data, 'base64'));
  return path;
}

// The colour of one pixel of an 8-bit, non-interlaced RGB or RGBA PNG (what GdkPixbuf writes), as
// [r, g, b].
export function pngPixel(file, x, y) {
  const data = readFileSync(file);
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const chunks = [];
  while (offset < data.length) {
    const length = data.readUInt32BE(offset);
    const type = data.toString('latin1', offset + 4, offset + 8);
    const body = data.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('only 8-bit, non-interlaced PNGs are read here');
      channels = { 2: 3, 6: 4 }[body[9]];
      if (!channels) throw new Error(`PNG colour type ${body[9]} is not read here`);
    } else if (type === 'IDAT') {
      chunks.push(body);
    }
    offset += 12 + length;
  }
  if (x >= width || y >= height) throw new Error(`(${x}, ${y}) is outside ${width}×${height}`);
  const raw = inflateSync(Buffer.concat(chunks));
  const stride = width * channels;
  let previous = Buffer.alloc(stride);
  let row = previous;
  for (let line = 0; line <= y; line += 1) {
    const start = line * (stride + 1);
    const filter = raw[start];
    row = Buffer.from(raw.subarray(start + 1, start + 1 + stride));
    for (let i = 0; i < stride; i += 1) {
      const left = i >= channels ? row[i - channels] : 0;
      const up = previous[i];
      const upLeft = i >= channels ? previous[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = left;
      else if (filter === 2) add = up;
      else if (filter === 3) add = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const pa = Math.abs(p - left);
        const pb = Math.abs(p - up);
        const pc = Math.abs(p - upLeft);
        add = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      row[i] = (row[i] + add) & 0xff;
    }
    previous = row;
  }
  return [row[x * channels], row[x * channels + 1], row[x * channels + 2]];
}
