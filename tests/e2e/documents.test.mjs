// Document access through the real app: reading with encodings, the byte stream, writing through
// the save dialog, watching, and every route a file takes into the app.
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, readFileSync, realpathSync, writeFileSync, renameSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launch, makeHome, removeHome, runDirect, stopDisplay, waitFor, writeFixture } from './harness.mjs';

after(() => stopDisplay());

// A 1×1 PNG.
const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');

describe('documents through the real app (bare start)', () => {
  let home;
  let app;
  const files = {};

  before(async () => {
    home = makeHome();
    files.latin = writeFixture(home.root, 'docs/lettre.txt', Buffer.from(
      'Chère amie, je vous écris de la forêt où nous passâmes l\u2019été. Ça me rappelle nos après-midi à la rivière, '
        .replace('\u2019', "'") + 'où les garçons pêchaient des écrevisses près du château. À bientôt, très cordialement.\n', 'latin1'));
    files.pdf = writeFixture(home.root, 'docs/report.pdf', Buffer.concat([Buffer.from('%PDF-1.4\n'), Buffer.alloc(4000, 0x41)]));
    files.png = writeFixture(home.root, 'docs/pixel.png', png);
    files.watched = writeFixture(home.root, 'docs/watched.md', '# Before\n');
    files.dropped = writeFixture(home.root, 'docs/dropped.md', '# Dropped\n');
    files.second = writeFixture(home.root, 'docs/second-launch.md', '# Second\n');
    files.chosen = writeFixture(home.root, 'docs/chosen.md', '# Chosen\n');
    mkdirSync(join(home.root, 'out'));
    files.saveTarget = join(home.root, 'out', 'saved.md');
    app = await launch({
      home,
      bare: true,
      args: [files.latin, files.pdf, files.png, files.watched],
      env: { TESSEL_E2E_SAVE_PATH: files.saveTarget, TESSEL_E2E_OPEN_PATH: files.chosen },
    });
    await app.waitForBridge();
    await app.driver.executeScript(`
      window.__events = [];
      for (const name of ['open-file', 'file-changed', 'drop-debug', 'prepare-setup', 'restore-setup'])
        window.tesselShell.listen(name, (payload) => window.__events.push([name, payload]));
    `);
    const answer = await app.invoke('initial_open_paths');
    assert.equal(answer.ok, true, JSON.stringify(answer));
    assert.equal(answer.value.length, 4);
  });

  after(async () => {
    await app?.quit();
    if (home) removeHome(home);
  });

  const events = () => app.driver.executeScript('return window.__events');
  const clearEvents = () => app.driver.executeScript('window.__events.length = 0');

  test('a Latin-1 text reads as windows-1252 without loss', async () => {
    const answer = await app.invoke('read_document', { path: realpathSync(files.latin) });
    assert.equal(answer.ok, true, JSON.stringify(answer));
    assert.deepEqual(Object.keys(answer.value),
      ['path', 'content', 'last_view', 'view_meta', 'lossy', 'encoding', 'mtime_ms', 'size', 'stream_token']);
    assert.equal(answer.value.encoding, 'windows-1252');
    assert.equal(answer.value.lossy, false);
    assert.match(answer.value.content, /^Chère amie, je vous écris de la forêt/);
    assert.equal(answer.value.stream_token, null);
  });

  test('a PDF streams byte ranges to a page fetch, and an image loads from its stream URL', async () => {
    const pdf = await app.invoke('read_document', { path: realpathSync(files.pdf) });
    assert.equal(pdf.ok, true, JSON.stringify(pdf));
    assert.match(pdf.value.stream_token, /^stream-[0-9a-f]{32}$/);
    const ranged = await app.driver.executeAsyncScript(`
      const [token, done] = arguments;
      fetch('tessel-stream://localhost/' + token + '?t=' + Date.now(), { headers: { Range: 'bytes=0-99' } })
        .then(async (r) => done({ status: r.status, range: r.headers.get('Content-Range'), length: (await r.arrayBuffer()).byteLength }),
              (e) => done({ error: String(e) }));
    `, pdf.value.stream_token);
    assert.deepEqual(ranged, { status: 206, range: 'bytes 0-99/4009', length: 100 });

    const image = await app.invoke('read_document', { path: realpathSync(files.png) });
    assert.equal(image.value.encoding, 'binary');
    const size = await app.driver.executeAsyncScript(`
      const [token, done] = arguments;
      const img = new Image();
      img.onload = () => done([img.naturalWidth, img.naturalHeight]);
      img.onerror = () => done('error');
      img.src = 'tessel-stream://localhost/' + token + '?t=' + Date.now();
    `, image.value.stream_token);
    assert.deepEqual(size, [1, 1]);

    // Closing the document revokes its grant: the stream stops answering at once.
    await app.invoke('revoke_path', { path: realpathSync(files.pdf) });
    const revoked = await app.driver.executeAsyncScript(`
      const [token, done] = arguments;
      fetch('tessel-stream://localhost/' + token).then((r) => done(r.status), (e) => done(String(e)));
    `, pdf.value.stream_token);
    assert.equal(revoked, 403);
  });

  test('saving through the save dialog writes the file atomically and leaves nothing behind', async () => {
    const chosen = await app.invoke('save_file_dialog', { defaultName: 'saved.md', format: 'md' });
    assert.deepEqual(chosen, { ok: true, value: join(realpathSync(join(home.root, 'out')), 'saved.md') });
    for (const text of ['# First version\n', '# Second version, longer than the first\n']) {
      const written = await app.invoke('write_document', { path: chosen.value, content: text });
      assert.deepEqual(written, { ok: true, value: 'UTF-8' });
      assert.equal(readFileSync(files.saveTarget, 'utf8'), text);
      assert.deepEqual(readdirSync(join(home.root, 'out')).filter((name) => /\.tl-(tmp|bak)-/.test(name)), []);
    }
    // Written in this run: it can be granted again.
    assert.equal((await app.invoke('regrant_saved_target', { path: chosen.value })).ok, true);
    const refused = await app.invoke('regrant_saved_target', { path: realpathSync(files.watched) });
    assert.equal(refused.value.code, 'broker_denied');
  });

  test('the open dialog grants the chosen file', async () => {
    const answer = await app.invoke('open_file_dialog');
    assert.deepEqual(answer, { ok: true, value: realpathSync(files.chosen) });
    assert.equal((await app.invoke('read_document', { path: answer.value })).value.content, '# Chosen\n');
  });

  test('a file changed by another program is reported once', async () => {
    await clearEvents();
    const target = realpathSync(files.watched);
    assert.deepEqual(await app.invoke('watch_files', { paths: [target] }), { ok: true, value: null });
    // Another editor's atomic save: write a temporary file and rename it over the document.
    const temporary = join(home.root, 'docs', '.watched.md.swp');
    writeFileSync(temporary, '# After\n');
    renameSync(temporary, files.watched);
    const seen = await waitFor(async () => (await events()).some(([name]) => name === 'file-changed'), 5000);
    assert.ok(seen, 'no file-changed event');
    await new Promise((done) => setTimeout(done, 500));
    assert.deepEqual((await events()).filter(([name]) => name === 'file-changed'), [['file-changed', target]]);
  });

  test('a file dropped on the window opens, a dropped folder does not', async () => {
    await clearEvents();
    const answer = await app.call('e2e_drop', { paths: [join(home.root, 'docs'), files.dropped] });
    assert.equal(answer.ok, true, JSON.stringify(answer));
    const seen = await waitFor(async () => (await events()).some(([name]) => name === 'open-file'), 5000);
    assert.ok(seen);
    assert.deepEqual(await events(), [['drop-debug', 'DROP: 2 path(s)'], ['open-file', realpathSync(files.dropped)]]);
    assert.match(app.stderr(), /\[tessel\]\[dragdrop\] DROP: 2 path\(s\)/);
  });

  test('a second launch hands its file to the running window', async () => {
    await clearEvents();
    const second = runDirect({ home, args: [files.second] });
    assert.equal(second.status, 0, second.stderr);
    const seen = await waitFor(async () => (await events()).some(([name]) => name === 'open-file'), 5000);
    assert.ok(seen, 'no open-file event');
    assert.deepEqual(await events(), [['open-file', realpathSync(files.second)]]);

    await clearEvents();
    const restore = runDirect({ home, args: ['--restore-setup', files.second] });
    assert.equal(restore.status, 0, restore.stderr);
    await waitFor(async () => (await events()).length > 0, 5000);
    assert.deepEqual(await events(), [['restore-setup', null]]);
  });
});
