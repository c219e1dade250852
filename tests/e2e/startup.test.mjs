// Start-up of the real binary: the front end boots and shows the window, and every start-up
// failure ends the way the user (and the log) should see it.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { chmodSync, chownSync, existsSync, readFileSync, readdirSync, realpathSync, writeFileSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, describe, test } from 'node:test';
import { By, until } from 'selenium-webdriver';
import { binary, ensureDisplay, launch, makeHome, removeHome, runDirect, screenshot, stopDisplay, waitFor, writeFixture } from './harness.mjs';

after(() => stopDisplay());

function logEvents(home) {
  const path = join(home.dataDir, 'logs', 'events.jsonl');
  if (!existsSync(path)) return [];
  return readFileSync(path, 'utf8').trim().split('\n').filter(Boolean).map((line) => JSON.parse(line));
}

describe('full start', () => {
  test('the front end boots, shows the window and opens the command-line files as tabs', async (t) => {
    const home = makeHome();
    const first = writeFixture(home.root, 'alpha.md', '# Alpha\n');
    const second = writeFixture(home.root, 'beta.txt', 'beta\n');
    const app = await launch({ home, args: [first, second] });
    t.after(async () => { await app.quit(); removeHome(home); });

    await app.driver.wait(until.elementLocated(By.css(`[data-tl-tab="${realpathSync(second)}"]`)), 15000);
    const paths = await app.driver.executeScript(
      'return [...document.querySelectorAll("[data-tl-tab]")].map((tab) => tab.dataset.tlTab)');
    assert.deepEqual(paths, [realpathSync(first), realpathSync(second)]);
    const visible = await waitFor(async () => (await app.driver.executeScript('return document.visibilityState')) === 'visible', 5000);
    assert.ok(visible, 'the window was never shown');
    const events = logEvents(home).map((event) => event.event);
    assert.ok(events.includes('app_started'), `log holds ${events}`);
    await screenshot(app.driver, 'startup-two-files');
  });

  test('a database file that is not a database is moved aside and a fresh one is used', async (t) => {
    const home = makeHome();
    mkdirSync(home.dataDir, { recursive: true });
    writeFileSync(join(home.dataDir, 'tessel.db'), 'these are my notes, not a database\n'.repeat(200));
    writeFileSync(join(home.dataDir, 'tessel.db-wal'), 'stale');
    writeFileSync(join(home.dataDir, 'tessel.db-shm'), 'stale');
    const app = await launch({ home, bare: true });
    t.after(async () => { await app.quit(); removeHome(home); });
    await app.waitForBridge();

    const names = readdirSync(home.dataDir);
    const moved = names.find((name) => /^tessel\.db\.corrupt-\d+$/.test(name));
    assert.ok(moved, `no moved-aside file among ${names}`);
    assert.match(readFileSync(join(home.dataDir, moved), 'utf8'), /not a database/);
    const fresh = readFileSync(join(home.dataDir, 'tessel.db'));
    assert.equal(fresh.subarray(0, 15).toString('latin1'), 'SQLite format 3');
    assert.match(app.stderr(), /Tessel: database was unreadable \(.*\); moved it to .*tessel\.db\.corrupt-\d+ and started a fresh one/);
    assert.deepEqual(await app.invoke('initial_open_paths'), { ok: true, value: [] });
  });
});

describe('start-up failures without a window', () => {
  test('no display: the application cannot be built, says so and exits safely', () => {
    const home = makeHome();
    try {
      const result = runDirect({ home, env: { DISPLAY: '', WAYLAND_DISPLAY: '' } });
      assert.equal(result.status, 0, result.stderr);
      assert.match(result.stderr, /^Tessel: failed to initialize application \(.+\); exiting safely$/m);
      const fatal = logEvents(home).find((event) => event.event === 'startup_build_fatal');
      assert.ok(fatal, 'no startup_build_fatal event');
      assert.equal(fatal.level, 'error');
      assert.match(fatal.detail, /^failed to initialize application/);
    } finally {
      removeHome(home);
    }
  });

  test('a failure while building the application context ends the process with status 101', () => {
    const home = makeHome();
    try {
      const result = runDirect({ home, args: ['--automation'], env: { DISPLAY: '', TESSEL_E2E_FAULT: 'context' } });
      assert.equal(result.status, 101, result.stderr);
      assert.match(result.stderr, /generated application context panicked during creation/);
      // Without --automation the fault variable is ignored and start-up goes on to the display check.
      const ignored = runDirect({ home, env: { DISPLAY: '', TESSEL_E2E_FAULT: 'context' } });
      assert.equal(ignored.status, 0, ignored.stderr);
    } finally {
      removeHome(home);
    }
  });

  test('a damaged database in a read-only data directory falls back to memory', { skip: process.getuid() !== 0 && 'needs root to switch to an unprivileged user' }, () => {
    const home = makeHome();
    try {
      mkdirSync(home.dataDir, { recursive: true });
      writeFileSync(join(home.dataDir, 'tessel.db'), 'not a database at all\n'.repeat(100));
      chmodSync(join(home.dataDir, 'tessel.db'), 0o666);
      chmodSync(home.dataDir, 0o555);
      for (const dir of [home.root, home.dataHome]) chmodSync(dir, 0o755);
      // As root, permission bits do not stop a rename: run the app as "nobody".
      for (let round = 0; round < 2; round += 1) {
        const result = runDirect({
          home,
          env: { DISPLAY: '', HOME: home.root },
          wrapper: ['setpriv', '--reuid=65534', '--regid=65534', '--clear-groups'],
        });
        assert.equal(result.status, 0, result.stderr);
        assert.match(result.stderr, /^Tessel: database was unreadable \(.+\) and could not be moved aside \(.+\)$/m);
        assert.match(result.stderr, /^Tessel: could not open the on-disk database \(.+\); using an in-memory database for this session$/m);
        assert.ok(existsSync(join(home.dataDir, 'tessel.db')), 'the damaged file must stay where it was');
        assert.ok(!readdirSync(home.dataDir).some((name) => name.includes('corrupt')));
      }
    } finally {
      chmodSync(home.dataDir, 0o755);
      removeHome(home);
    }
  });
});

test('without --automation the test hooks are ignored: the fault is not injected and the first frame goes to no file', async (t) => {
  const home = makeHome();
  const frame = join(home.root, 'first-frame.png');
  const env = {
    ...process.env,
    DISPLAY: await ensureDisplay(),
    XDG_DATA_HOME: home.dataHome,
    GDK_BACKEND: 'x11',
    TESSEL_STARTUP_TRACE: '1',
    TESSEL_E2E_FAULT: 'context',
    TESSEL_E2E_FIRST_FRAME: frame,
  };
  delete env.WAYLAND_DISPLAY;
  const child = spawn(binary, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  t.after(() => {
    child.kill('SIGKILL');
    removeHome(home);
  });
  assert.ok(await waitFor(() => /first frame drawn/.test(stderr) || child.exitCode !== null, 30000), `no first frame:\n${stderr}`);
  assert.equal(child.exitCode, null, `the process ended:\n${stderr}`);
  // With the hook honoured, the frame is captured right after it is drawn.
  await new Promise((done) => setTimeout(done, 1500));
  assert.ok(!existsSync(frame) && !existsSync(`${frame}.part`), 'the first frame was written to the hook\'s file');
});
