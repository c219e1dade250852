// The desktop hand-offs that need the real toolkit: reading the clipboard, printing the page and
// opening the web inspector.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { chmodSync, existsSync, readFileSync, realpathSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { ensureDisplay, launch, makeHome, removeHome, stopDisplay, waitFor, writeFixture } from './harness.mjs';

after(() => stopDisplay());

// A 1×1 red PNG.
const png = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==',
  'base64',
);

// Another program owns the clipboard, the way a file manager or an image editor would: xclip keeps
// serving the selection until someone else takes it.
let owner = null;
async function copyToClipboard(display, target, data) {
  dropClipboard();
  owner = spawn('xclip', ['-selection', 'clipboard', '-t', target, '-i', '-quiet'], {
    env: { ...process.env, DISPLAY: display },
    stdio: ['pipe', 'ignore', 'ignore'],
  });
  owner.stdin.end(data);
  // The selection is served once xclip has read all of its input.
  await new Promise((resolve) => setTimeout(resolve, 300));
}
function dropClipboard() {
  owner?.kill();
  owner = null;
}

describe('system integration', () => {
  let home;
  let app;
  let display;
  before(async () => {
    display = await ensureDisplay();
    home = makeHome();
    // The desktop's opener, replaced by one that records its argument and then waits until the
    // test lets it finish, as a slow browser start would keep it.
    const opener = writeFixture(home.root, 'bin/xdg-open', [
      '#!/bin/sh',
      `printf '%s' "$1" > '${join(home.root, 'opened')}'`,
      `while [ ! -e '${join(home.root, 'release')}' ]; do sleep 0.05; done`,
      '',
    ].join('\n'));
    chmodSync(opener, 0o755);
    app = await launch({
      home,
      bare: true,
      env: {
        TMPDIR: join(home.root, 'tmp'),
        TESSEL_E2E_PRINT_PATH: join(home.root, 'printed.pdf'),
        PATH: `${join(home.root, 'bin')}:${process.env.PATH}`,
      },
    });
    await app.waitForBridge();
  });
  after(async () => {
    if (home) writeFileSync(join(home.root, 'release'), '');
    dropClipboard();
    await app?.quit();
    if (home) removeHome(home);
  });

  test('the clipboard answers files, then an image, then text, else empty', async () => {
    const first = writeFixture(home.root, 'docs/first.md', '# One\n');
    const second = writeFixture(home.root, 'docs/second.txt', 'two\n');
    const folder = join(home.root, 'docs');
    const uris = [first, folder, second, join(home.root, 'docs', 'gone.md')].map((p) => `file://${p}`).join('\r\n');

    await copyToClipboard(display, 'text/uri-list', `${uris}\r\n`);
    assert.deepEqual(await app.invoke('read_clipboard_content'), {
      ok: true,
      value: { kind: 'files', paths: [realpathSync(first), realpathSync(second)] },
    });
    // Granted: the files read without a dialog.
    const read = await app.invoke('read_document', { path: realpathSync(second) });
    assert.equal(read.ok, true, JSON.stringify(read));

    await copyToClipboard(display, 'image/png', png);
    const image = await app.invoke('read_clipboard_content');
    assert.equal(image.ok, true, JSON.stringify(image));
    assert.equal(image.value.kind, 'image');
    assert.match(image.value.path, /\/tessel-clipboard\/clipboard-\d+\.png$/);
    assert.ok(image.value.path.startsWith(realpathSync(join(home.root, 'tmp'))));
    assert.deepEqual(readFileSync(image.value.path), png);
    assert.equal(statSync(join(home.root, 'tmp', 'tessel-clipboard')).mode & 0o777, 0o700);

    await copyToClipboard(display, 'UTF8_STRING', 'Grüße\nfrom the clipboard\n\n');
    assert.deepEqual(await app.invoke('read_clipboard_content'), {
      ok: true,
      value: { kind: 'text', text: 'Grüße\nfrom the clipboard\n\n' },
    });

    dropClipboard();
    await new Promise((resolve) => setTimeout(resolve, 200));
    assert.deepEqual(await app.invoke('read_clipboard_content'), { ok: true, value: { kind: 'empty' } });
  });

  test('the window keeps answering while the opener starts a program', async () => {
    const answer = JSON.parse(await app.driver.executeAsyncScript(`
      const done = arguments[0];
      window.__opening = window.tesselShell.invoke('open_external', { url: ' https://example.com/page ' })
        .then((value) => ({ ok: true, value }), (value) => ({ ok: false, value }));
      let settled = false;
      window.__opening.then(() => { settled = true; });
      window.tesselShell.invoke('is_setup_restore_active').then(
        (value) => done(JSON.stringify({ value, openSettled: settled })),
        (value) => done(JSON.stringify({ failed: value })));`));
    assert.deepEqual(answer, { value: false, openSettled: false });
    assert.ok(await waitFor(() => existsSync(join(home.root, 'opened')), 10000), 'the opener never started');
    assert.equal(readFileSync(join(home.root, 'opened'), 'utf8'), 'https://example.com/page');

    writeFileSync(join(home.root, 'release'), '');
    const opened = JSON.parse(await app.driver.executeAsyncScript(
      'const done = arguments[0]; window.__opening.then((result) => done(JSON.stringify(result)));'));
    assert.deepEqual(opened, { ok: true, value: null });
  });

  test('printing writes the page through the print system', async () => {
    const target = join(home.root, 'printed.pdf');
    assert.deepEqual(await app.invoke('print_current_webview'), { ok: true, value: null });
    assert.ok(await waitFor(() => existsSync(target) && statSync(target).size > 0, 15000), 'no PDF was printed');
    assert.ok(await waitFor(() => readFileSync(target).subarray(-8).toString('latin1').includes('%%EOF'), 5000), 'the PDF was never finished');
    assert.equal(readFileSync(target).subarray(0, 5).toString('latin1'), '%PDF-');
  });

  // WebKit keeps the local inspector closed while a page is driven by WebDriver, so only the
  // command's answer is observable here.
  test('opening the web inspector answers null and the app keeps answering', async () => {
    assert.deepEqual(await app.invoke('open_devtools'), { ok: true, value: null });
    assert.deepEqual(await app.invoke('is_setup_restore_active'), { ok: true, value: false });
  });
;
});
