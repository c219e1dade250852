// The updater end to end: a release feed on the loopback interface, a package signed with a test
// key, and a copy of the app that installs it over itself — or refuses a bad signature.
import assert from 'node:assert/strict';
import { copyFileSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { minisign, minisignKey, serveFeed } from './feed.mjs';
import { binary, launch, makeHome, removeHome, stopDisplay } from './harness.mjs';

after(() => stopDisplay());

async function recordProgress(app) {
  await app.driver.executeScript(`
    window.__updateProgress = [];
    window.tesselShell.listen('update-progress', (payload) => window.__updateProgress.push(payload));`);
}

describe('updater', () => {
  const key = minisignKey();
  const original = readFileSync(binary);
  // The new build: the same program with bytes appended (an ELF file ignores trailing data).
  const release = Buffer.concat([original, Buffer.from('\nTESSEL-TEST-RELEASE-9.0.0\n')]);
  let server;
  let signatureFor;
  before(async () => {
    server = await serveFeed((port, url) => ({
      version: 'v9.0.0',
      tier: 'patch',
      notes: 'Test release',
      pub_date: '2026-12-16T00:00:00Z',
      platforms: {
        [url.searchParams.get('platform')]: { url: `http://127.0.0.1:${port}/packages/tessel`, signature: signatureFor() },
      },
    }));
    server.package = release;
  });
  after(() => server?.close());

  function copyApp(home) {
    const program = join(home.root, 'tessel');
    copyFileSync(binary, program);
    return program;
  }

  function feedEnv() {
    return { TESSEL_UPDATE_FEED: `http://127.0.0.1:${server.address().port}`, TESSEL_UPDATE_PUBKEY: key.publicKeyB64 };
  }

  test('a signed release is found, downloaded with progress and installed over the program', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const program = copyApp(home);
    signatureFor = () => minisign(key, release);
    const app = await launch({ home, bare: true, program, env: feedEnv() });
    try {
      await app.waitForBridge();
      const check = await app.call('update_check');
      assert.deepEqual(check, { ok: true, value: { version: '9.0.0', tier: 'patch', notes: 'Test release', date: '2026-12-16T00:00:00Z' } });
      assert.match(server.requests.at(-1), /^\/v1\/apps\/tessel\/releases\/latest\.json\?platform=linux-/);

      await recordProgress(app);
      assert.deepEqual(await app.call('update_install'), { ok: true, value: null });
      assert.ok(readFileSync(program).equals(release), 'the program file is the release');
      assert.equal(statSync(program).mode & 0o777, 0o755);
      const progress = await app.driver.executeScript('return window.__updateProgress');
      assert.ok(progress.length >= 1);
      assert.deepEqual(progress.at(-1), { downloaded: release.length, total: release.length });
    } finally {
      await app.quit();
    }
  });

  test('a package whose signature does not match is refused and the program stays as it was', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const program = copyApp(home);
    // Signed by the right key, but for other bytes.
    signatureFor = () => minisign(key, Buffer.from('something else'));
    const app = await launch({ home, bare: true, program, env: feedEnv() });
    try {
      await app.waitForBridge();
      assert.equal((await app.call('update_check')).ok, true);
      const install = await app.call('update_install');
      assert.deepEqual(install, { ok: false, value: 'update signature does not match the package' });
      assert.ok(readFileSync(program).equals(original), 'the program file is unchanged');
    } finally {
      await app.quit();
    }
  });

  test('without a configured feed there is nothing to install, and no error', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const app = await launch({ home, bare: true, env: { TESSEL_UPDATE_FEED: '' } });
    try {
      await app.waitForBridge();
      assert.deepEqual(await app.call('update_check'), { ok: true, value: null });
    } finally {
      await app.quit();
    }
  });
});
