// The command bridge of the real app: what the front end can reach, and what nothing else can.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readdirSync, readFileSync, readlinkSync, realpathSync, symlinkSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { ensureDisplay, launch, makeHome, removeHome, startWindowManager, stopDisplay, waitFor, writeFixture } from './harness.mjs';

after(() => stopDisplay());

describe('command bridge (bare start)', () => {
  let home;
  let app;
  let first;
  let second;

  before(async () => {
    home = makeHome();
    first = writeFixture(home.root, 'docs/first notes.md', '# First\n');
    second = writeFixture(home.root, 'docs/second.txt', 'second\n');
    symlinkSync(second, join(home.root, 'link-to-second.txt'));
    app = await launch({
      home,
      bare: true,
      args: ['-', '--some-option', first, join(home.root, 'link-to-second.txt'), join(home.root, 'missing.md')],
    });
    await app.waitForBridge();
  });

  after(async () => {
    await app?.quit();
    if (home) removeHome(home);
  });

  test('a sandboxed frame can neither see the bridge nor use the message channel', async () => {
    const outcome = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      const frame = document.createElement('iframe');
      frame.setAttribute('sandbox', 'allow-scripts');
      frame.srcdoc = '<script>' +
        'const report = (r) => parent.postMessage({ tesselProbe: r }, "*");' +
        'const seen = typeof window.tesselShell;' +
        'let parentShell; try { parentShell = typeof parent.tesselShell; } catch (e) { parentShell = "blocked"; }' +
        'const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tessel;' +
        'if (!channel) { report({ seen, parentShell, channel: "absent" }); } else {' +
        '  Promise.resolve(channel.postMessage(JSON.stringify({ secret: "guess", kind: "command", name: "initial_open_paths", args: {} })))' +
        '    .then((v) => report({ seen, parentShell, channel: "answered", value: String(v) }),' +
        '          (e) => report({ seen, parentShell, channel: "refused", value: String(e) })); }' +
        '<' + '/script>';
      window.addEventListener('message', (event) => {
        if (event.data && event.data.tesselProbe) done(event.data.tesselProbe);
      });
      document.body.appendChild(frame);
    `);
    assert.equal(outcome.seen, 'undefined');
    assert.equal(outcome.parentShell, 'blocked');
    assert.notEqual(outcome.channel, 'answered', `the frame got an answer: ${outcome.value}`);
  });

  test('the app origin runs modules, workers, WebAssembly and keeps local storage', async () => {
    const report = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      (async () => {
        const result = { secure: window.isSecureContext, origin: location.origin };
        const module = await import('/boot.js').then(() => 'loaded', (e) => 'failed ' + e);
        result.module = module;
        const workerUrl = URL.createObjectURL(new Blob(['postMessage(6 * 7)'], { type: 'text/javascript' }));
        const fromWorker = (options) => new Promise((resolve) => {
          const worker = new Worker(workerUrl, options);
          worker.onmessage = (event) => resolve(event.data);
          worker.onerror = (event) => resolve('error ' + event.message);
        });
        result.classicWorker = await fromWorker();
        result.moduleWorker = await fromWorker({ type: 'module' });
        const wasm = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0]);
        result.wasm = await WebAssembly.instantiate(wasm).then(() => 'ok', (e) => 'failed ' + e);
        localStorage.setItem('tl.e2e', 'kept');
        result.storage = localStorage.getItem('tl.e2e');
        return result;
      })().then(done, (e) => done({ error: String(e) }));
    `);
    assert.deepEqual(report, {
      secure: true,
      origin: 'tessel://app',
      module: 'loaded',
      classicWorker: 42,
      moduleWorker: 42,
      wasm: 'ok',
      storage: 'kept',
    });
  });

  test('a message without the secret is refused even from the top document', async () => {
    const outcome = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      window.webkit.messageHandlers.tessel.postMessage(JSON.stringify({ secret: "0", kind: "command", name: "initial_open_paths", args: {} }))
        .then((v) => done("answered " + v), (e) => done("refused " + e));
    `);
    assert.match(outcome, /^refused/);
  });

  test('initial_open_paths answers the granted command-line files once, in order', async () => {
    // The refused probes above must not have consumed the queue.
    const answer = await app.invoke('initial_open_paths');
    assert.deepEqual(answer, { ok: true, value: [realpathSync(first), realpathSync(second)] });
    assert.deepEqual(await app.invoke('initial_open_paths'), { ok: true, value: [] });
  });

  test('an unknown command rejects with the shell text naming it', async () => {
    const answer = await app.invoke('Initial_open_paths');
    assert.equal(answer.ok, false);
    assert.equal(typeof answer.value, 'string');
    assert.match(answer.value, /Initial_open_paths/);
    assert.match(answer.value, /not found/);
  });

  test('a mistyped or missing argument rejects with the shell text naming command and key', async () => {
    for (const args of [{ path: 5 }, {}, { path: null }]) {
      const answer = await app.invoke('revoke_path', args);
      assert.equal(answer.ok, false, JSON.stringify(args));
      assert.equal(typeof answer.value, 'string');
      assert.match(answer.value, /revoke_path/);
      assert.match(answer.value, /`path`/);
    }
    assert.deepEqual(await app.invoke('revoke_path', { path: '/not/granted' }), { ok: true, value: null });
  });

  test('backend events reach listeners of the top document', async () => {
    // The page's own bridge delivers what the backend dispatches; simulate one dispatch.
    const received = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      const stop = window.tesselShell.listen('drop-debug', (payload) => { stop(); done(payload); });
      window.__tesselDispatch('drop-debug', 'leave');
    `);
    assert.equal(received, 'leave');
  });

  test('the window was shown and the page is served with the content security policy', async () => {
    const violation = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      document.addEventListener('securitypolicyviolation', (e) => done(e.violatedDirective), { once: true });
      try { new Worker('data:text/javascript,1'); } catch (e) { done('threw ' + e.name); }
      setTimeout(() => done('none'), 3000);
    `);
    assert.match(violation, /worker-src|SecurityError/);
    const shown = await waitFor(async () => (await app.driver.executeScript('return document.visibilityState')) === 'visible', 5000);
    assert.ok(shown, 'the window never became visible');
  });
});

describe('closing the window', () => {
  test('while the page guards the close, a close request asks the page, which then destroys the window', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const app = await launch({ home, bare: true });
    try {
      await app.waitForBridge();
      assert.deepEqual(await app.call('guard_close', { enabled: true }), { ok: true, value: null });
      await app.driver.executeScript(`
        window.__closeRequests = 0;
        window.tesselShell.listen('close-requested', () => { window.__closeRequests += 1; });`);
      // The page's own close button goes through the same request as the window manager's.
      assert.deepEqual(await app.call('close'), { ok: true, value: null });
      assert.ok(await waitFor(async () => (await app.driver.executeScript('return window.__closeRequests')) === 1, 5000), 'no close request reached the page');
      assert.deepEqual(await app.call('close_answered'), { ok: true, value: null });
      // Still open and answering.
      assert.deepEqual(await app.invoke('is_setup_restore_active'), { ok: true, value: false });

      await app.call('destroy_window').catch(() => {});
      const gone = await waitFor(async () => {
        try {
          await app.driver.executeScript('return 1');
          return false;
        } catch {
          return true;
        }
      }, 10000);
      assert.ok(gone, 'the window stayed open');
    } finally {
      await app.quit();
    }
  });
});

// The app's process: the program whose data directory is the home's; and its children.
function appProcess(home) {
  for (const entry of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      if (!readlinkSync(`/proc/${entry}/exe`).endsWith('/tessel')) continue;
      if (readFileSync(`/proc/${entry}/environ`, 'latin1').split('\0').includes(`XDG_DATA_HOME=${home.dataHome}`)) return Number(entry);
    } catch {
      // A process that ended meanwhile, or one of another user.
    }
  }
  return null;
}

function childrenOf(pid) {
  const children = [];
  for (const entry of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'latin1');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (parent === pid) children.push({ pid: Number(entry), name: readFileSync(`/proc/${entry}/comm`, 'latin1').trim() });
    } catch {
      // Gone meanwhile.
    }
  }
  return children;
}

// Running, not ended (an ended process its parent has not reaped yet is a zombie, "Z").
const alive = (pid) => {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'latin1');
    return stat.slice(stat.lastIndexOf(')') + 2, stat.lastIndexOf(')') + 3) !== 'Z';
  } catch {
    return false;
  }
};

// The window manager's close (Alt+F4), as a user asks for it: not through the page.
async function closeFromWindowManager(pid) {
  const env = { ...process.env, DISPLAY: await ensureDisplay() };
  // A search fails outright when some other window goes while it walks the tree: try again.
  let found;
  let window;
  for (let attempt = 0; attempt < 20 && !window; attempt += 1) {
    if (attempt > 0) await new Promise((resolve) => setTimeout(resolve, 100));
    found = spawnSync('xdotool', ['search', '--onlyvisible', '--pid', String(pid)], { env, encoding: 'utf8' });
    window = found.stdout.trim().split('\n').filter(Boolean).at(-1);
  }
  assert.ok(window, `no window of process ${pid}: ${found.stderr}`);
  const pressed = spawnSync('xdotool', ['windowactivate', '--sync', window, 'key', '--clearmodifiers', 'alt+F4'], { env, encoding: 'utf8' });
  assert.equal(pressed.status, 0, pressed.stderr);
}

describe('a close guard that cannot answer', () => {
  test('a page that never answers a close request does not keep the window: the next close after the deadline goes through', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const app = await launch({ home, bare: true });
    try {
      await app.waitForBridge();
      assert.deepEqual(await app.call('guard_close', { enabled: true }), { ok: true, value: null });
      await app.driver.executeScript(`
        window.__closeRequests = 0;
        window.tesselShell.listen('close-requested', () => { window.__closeRequests += 1; });`);
      const asked = Date.now();
      assert.deepEqual(await app.call('close'), { ok: true, value: null });
      assert.ok(await waitFor(async () => (await app.driver.executeScript('return window.__closeRequests')) === 1, 5000), 'no close request reached the page');
      // Within the deadline a close only asks again.
      assert.deepEqual(await app.call('close'), { ok: true, value: null });
      if (Date.now() - asked < 4000) {
        assert.ok(await waitFor(async () => (await app.driver.executeScript('return window.__closeRequests')) === 2, 5000), 'the second close did not ask');
        assert.deepEqual(await app.invoke('is_setup_restore_active'), { ok: true, value: false });
      }
      // The page has had five seconds and said nothing.
      await new Promise((done) => setTimeout(done, Math.max(0, asked + 5500 - Date.now())));
      await app.call('close').catch(() => {});
      const gone = await waitFor(async () => app.driver.executeScript('return 1').then(() => false, () => true), 10000);
      assert.ok(gone, 'the window stayed open');
    } finally {
      await app.quit();
    }
  });

  test('a crashed web process drops the guard: the window manager\'s close goes through', async (t) => {
    await startWindowManager();
    const home = makeHome();
    t.after(() => removeHome(home));
    const app = await launch({ home, bare: true });
    try {
      await app.waitForBridge();
      const pid = appProcess(home);
      assert.ok(pid, 'the app process was not found');
      assert.deepEqual(await app.call('guard_close', { enabled: true }), { ok: true, value: null });
      await app.driver.executeScript(`
        window.__closeRequests = 0;
        window.tesselShell.listen('close-requested', () => { window.__closeRequests += 1; });`);

      // While the page lives, the window manager's close asks it, and the page keeps the window.
      await closeFromWindowManager(pid);
      assert.ok(await waitFor(async () => (await app.driver.executeScript('return window.__closeRequests')) === 1, 5000), 'no close request reached the page');
      assert.deepEqual(await app.call('close_answered'), { ok: true, value: null });
      assert.ok(alive(pid));

      const web = childrenOf(pid).filter((child) => child.name.startsWith('WebKitWebProc'));
      assert.ok(web.length > 0, `no web process among ${JSON.stringify(childrenOf(pid))}`);
      for (const child of web) process.kill(child.pid, 'SIGKILL');
      assert.ok(await waitFor(() => web.every((child) => !alive(child.pid)), 5000), 'the web process survived');

      // Nobody is left to answer: the close goes through at once.
      await closeFromWindowManager(pid);
      assert.ok(await waitFor(() => !alive(pid), 10000), 'the window stayed open with its page gone');
    } finally {
      await app.quit();
    }
  });
});
