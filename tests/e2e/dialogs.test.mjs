// The native GTK file dialogs, shown for real and answered with the keyboard (xdotool).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, realpathSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { ensureDisplay, launch, makeHome, removeHome, stopDisplay, writeFixture } from './harness.mjs';

after(() => stopDisplay());

const pause = (ms) => new Promise((done) => setTimeout(done, ms));

describe('native file dialogs', () => {
  let home;
  let app;
  let display;

  const keys = (...args) => execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: display } });

  // Waits for the dialog, then types a location into its location field (the name field of a save
  // dialog, whose proposed name is replaced whole) and confirms.
  async function answer(path, { save = false } = {}) {
    await pause(1500);
    keys('key', save ? 'ctrl+a' : 'ctrl+l');
    await pause(300);
    keys('type', '--delay', '5', path);
    await pause(300);
    keys('key', 'Return');
  }

  before(async () => {
    home = makeHome();
    display = await ensureDisplay();
    app = await launch({ home, bare: true });
    await app.waitForBridge();
  });

  after(async () => {
    await app?.quit();
    if (home) removeHome(home);
  });

  test('the open dialog grants the file the user picked', async () => {
    const picked = writeFixture(home.root, 'picked/notes.md', '# Notes\n');
    const pending = app.invoke('open_file_dialog');
    await answer(picked);
    assert.deepEqual(await pending, { ok: true, value: realpathSync(picked) });
    assert.equal((await app.invoke('read_document', { path: realpathSync(picked) })).value.content, '# Notes\n');
  });

  test('the save dialog answers a new target that can then be written', async () => {
    mkdirSync(join(home.root, 'saves'));
    const target = join(realpathSync(join(home.root, 'saves')), 'fresh.md');
    const pending = app.invoke('save_file_dialog', { defaultName: 'fresh.md', format: 'md' });
    await answer(target, { save: true });
    assert.deepEqual(await pending, { ok: true, value: target });
    assert.deepEqual(await app.invoke('write_document', { path: target, content: '# Fresh\n' }), { ok: true, value: 'UTF-8' });
  });

  test('cancelling answers null', async () => {
    const pending = app.invoke('open_file_dialog');
    await pause(1500);
    keys('key', 'Escape');
    assert.deepEqual(await pending, { ok: true, value: null });
  });
});
