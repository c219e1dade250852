// What survives a restart of the real app: recent files (as one-time tokens), pins and settings,
// and the diagnostics and setup-recovery commands' answers.
import assert from 'node:assert/strict';
import { realpathSync } from 'node:fs';
import { after, describe, test } from 'node:test';
import { launch, makeHome, removeHome, stopDisplay, writeFixture } from './harness.mjs';

after(() => stopDisplay());

describe('stored lists across restarts', () => {
  test('a recent file comes back as a token that redeems once; pins and settings survive', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const notes = writeFixture(home.root, 'notes/plan.md', '# Plan\n');

    const first = await launch({ home, bare: true, args: [notes] });
    try {
      await first.waitForBridge();
      const [path] = (await first.invoke('initial_open_paths')).value;
      assert.equal(path, realpathSync(notes));
      assert.deepEqual(await first.invoke('record_recent', { path, displayName: 'plan.md', format: 'md' }), { ok: true, value: null });
      assert.deepEqual(await first.invoke('toggle_pin', { path, displayName: 'plan.md', format: 'md' }), { ok: true, value: true });
      assert.deepEqual(await first.invoke('settings_set', { key: 'tl.settings.v1', value: '{"themeId":"ink-copper"}' }), { ok: true, value: null });
      const missing = await first.invoke('toggle_pin', { path });
      assert.equal(missing.ok, false);
      assert.match(missing.value, /displayName/);
    } finally {
      await first.quit();
    }

    const second = await launch({ home, bare: true });
    try {
      await second.waitForBridge();
      const recent = await second.invoke('list_recent', { limit: null });
      assert.equal(recent.ok, true, JSON.stringify(recent));
      assert.equal(recent.value.length, 1);
      assert.deepEqual(Object.keys(recent.value[0]).slice(0, 3), ['path', 'display_name', 'format']);
      const token = recent.value[0].path;
      assert.match(token, /^known:[0-9a-f]{32}$/);
      assert.deepEqual(await second.invoke('grant_known_file_token', { token }), { ok: true, value: realpathSync(notes) });
      const again = await second.invoke('grant_known_file_token', { token });
      assert.deepEqual(again, { ok: false, value: { code: 'other', message: 'unknown or already-used recent-file token' } });
      assert.deepEqual(await second.invoke('is_pinned_path', { path: realpathSync(notes) }), { ok: true, value: true });
      assert.deepEqual(await second.invoke('settings_get', { key: 'tl.settings.v1' }), { ok: true, value: '{"themeId":"ink-copper"}' });
      assert.deepEqual(await second.invoke('settings_get', { key: 'nothing' }), { ok: true, value: null });
      assert.deepEqual(await second.invoke('is_setup_restore_active'), { ok: true, value: false });

      const bundle = await second.invoke('collect_diagnostics');
      assert.equal(bundle.ok, true, JSON.stringify(bundle));
      assert.deepEqual(await second.invoke('corda_logs_collect'), bundle);
      const written = await second.invoke('corda_logs_write', { events: [{ level: 'info' }] });
      assert.equal(written.ok, false);
      assert.equal(typeof written.value, 'string');
    } finally {
      await second.quit();
    }
  });
});
