// Launches that meet a running Tessel: one instance per data directory however quickly launches
// follow each other, later launches handing their files over, and a running instance that
// survives whatever arrives on its hand-over socket.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { realpathSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { binary, ensureDisplay, launch, makeHome, removeHome, runDirect, stopDisplay, waitFor, writeFixture } from './harness.mjs';

after(() => stopDisplay());

// Sends `message` the way a later launch does, over the running instance's abstract socket
// (Node cannot reach abstract names; python3 can). Answers what the instance replied.
function sendToInstance(dataDir, message, wrapper = []) {
  const digest = createHash('sha256').update(dataDir).digest('hex').slice(0, 32);
  const name = `app.tessel/${process.getuid()}/${digest}`;
  const script = [
    'import socket, sys',
    's = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)',
    's.settimeout(10)',
    "s.connect('\\0' + sys.argv[1])",
    "out = b''",
    // An instance that hangs up without reading (a refused peer) resets the connection.
    'try:',
    '    s.sendall(sys.stdin.buffer.read())',
    '    s.shutdown(socket.SHUT_WR)',
    '    while True:',
    '        chunk = s.recv(4096)',
    '        if not chunk: break',
    '        out += chunk',
    'except (ConnectionResetError, BrokenPipeError):',
    '    pass',
    "sys.stdout.write(out.decode('utf-8', 'replace'))",
  ].join('\n');
  // Another user cannot run root's own python3 (under /root): the system's is used then.
  const command = wrapper.length ? [...wrapper, '/usr/bin/python3'] : ['python3'];
  const result = spawnSync(command[0], [...command.slice(1), '-c', script, name], { input: message, encoding: 'utf8', timeout: 20000 });
  assert.equal(result.status, 0, result.stderr);
  return result.stdout;
}

describe('later launches meet the running instance', () => {
  let home;
  let app;
  before(async () => {
    home = makeHome();
    app = await launch({ home, bare: true });
    await app.waitForBridge();
    await app.driver.executeScript(`
      window.__events = [];
      window.tesselShell.listen('open-file', (payload) => window.__events.push(payload));
    `);
    assert.deepEqual(await app.invoke('initial_open_paths'), { ok: true, value: [] });
  });
  after(async () => {
    await app?.quit();
    if (home) removeHome(home);
  });
  const opened = () => app.driver.executeScript('return window.__events');

  test('malformed hand-over messages are refused and the app keeps running', async () => {
    const messages = [
      '{"arguments":["tessel","a.md"],"cwd":5}',
      '{"arguments":["tessel",7],"cwd":"/"}',
      '{"arguments":"tessel","cwd":"/"}',
      '{"arguments":["tessel"]}',
      '["tessel"]',
      'not json at all',
      '',
    ];
    for (const message of messages) {
      assert.equal(sendToInstance(home.dataDir, message), 'no\n', message);
    }
    assert.deepEqual(await app.invoke('is_setup_restore_active'), { ok: true, value: false });
    assert.deepEqual(await opened(), []);
  });

  test('a launch handed over by another user is refused without an answer; the same launch of this user is taken', { skip: process.getuid() !== 0 && 'needs root to switch to an unprivileged user' }, async () => {
    const file = writeFixture(home.root, 'handed.md', '# Handed\n');
    const message = JSON.stringify({ arguments: ['tessel', file], cwd: home.root });
    const nobody = ['setpriv', '--reuid=65534', '--regid=65534', '--clear-groups'];
    assert.equal(sendToInstance(home.dataDir, message, nobody), '');
    assert.equal(sendToInstance(home.dataDir, message), 'ok\n');
    assert.ok(await waitFor(async () => (await opened()).length > 0, 10000), 'no open-file event');
    // Only this user's launch opened the file.
    assert.deepEqual(await opened(), [realpathSync(file)]);
    await app.driver.executeScript('window.__events.length = 0');
  });

  test("a later launch's relative paths are resolved in its own working folder", async () => {
    const file = writeFixture(home.root, 'elsewhere/notes.md', '# Notes\n');
    const second = runDirect({ home, args: ['notes.md'], cwd: join(home.root, 'elsewhere') });
    assert.equal(second.status, 0, second.stderr);
    assert.ok(await waitFor(async () => (await opened()).length > 0, 10000), 'no open-file event');
    assert.deepEqual(await opened(), [realpathSync(file)]);
  });
});

test('two launches at once: exactly one runs, the other hands over and ends', async (t) => {
  const home = makeHome();
  const display = await ensureDisplay();
  const env = { ...process.env, DISPLAY: display, XDG_DATA_HOME: home.dataHome, GDK_BACKEND: 'x11' };
  delete env.WAYLAND_DISPLAY;
  const files = ['one.md', 'two.md'].map((name) => writeFixture(home.root, name, `# ${name}\n`));
  const children = files.map((file) => spawn(binary, [file], { env, stdio: 'ignore' }));
  const exits = children.map((child) => new Promise((done) => child.on('exit', (code, signal) => done({ code, signal }))));
  t.after(() => {
    for (const child of children) child.kill('SIGKILL');
    removeHome(home);
  });

  let timer;
  const first = await Promise.race([...exits, new Promise((done) => (timer = setTimeout(() => done(null), 30000)))]);
  clearTimeout(timer);
  assert.ok(first, 'both launches kept running');
  assert.deepEqual(first, { code: 0, signal: null });
  const running = children.filter((child) => child.exitCode === null && child.signalCode === null);
  assert.equal(running.length, 1, 'the instance that took the hand-over must keep running');
});
