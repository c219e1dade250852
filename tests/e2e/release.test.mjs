// The program a user installs: the install target installs a build without the end-to-end tests'
// hooks, which ignores every hook's variable even when WebDriver drives it, while the test build
// in build/ honours them.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { minisign, minisignKey, serveFeed } from './feed.mjs';
import { binary, launch, makeHome, removeHome, repoRoot, stopDisplay, writeFixture } from './harness.mjs';

after(() => stopDisplay());

// Every variable a hook reads.
const hookVariables = [
  'TESSEL_E2E_FAULT',
  'TESSEL_E2E_BARE',
  'TESSEL_E2E_OPEN_PATH',
  'TESSEL_E2E_SAVE_PATH',
  'TESSEL_E2E_PRINT_PATH',
  'TESSEL_E2E_FIRST_FRAME',
  'TESSEL_UPDATE_PUBKEY',
];

describe('the installed program', () => {
  let prefix;
  let installed;
  before(() => {
    prefix = mkdtempSync(join(tmpdir(), 'tessel-install-'));
    const result = spawnSync('cmake', ['--install', join(repoRoot, 'build'), '--prefix', prefix], { encoding: 'utf8' });
    assert.equal(result.status, 0, result.stderr);
    installed = join(prefix, 'bin', 'tessel');
    assert.ok(existsSync(installed), 'nothing was installed');
  });
  after(() => {
    if (prefix) rmSync(prefix, { recursive: true, force: true });
  });

  test('has no hook compiled in: none of their variables is in it, while the test build knows each', () => {
    const testBuild = readFileSync(binary);
    const program = readFileSync(installed);
    for (const name of hookVariables) {
      assert.ok(testBuild.includes(name), `the test build does not read ${name}`);
      assert.ok(!program.includes(name), `the installed program reads ${name}`);
    }
  });

  test('driven by WebDriver, it ignores every hook', async (t) => {
    const home = makeHome();
    const chosen = writeFixture(home.root, 'chosen.md', '# Chosen\n');
    const frame = join(home.root, 'first-frame.png');
    const key = minisignKey();
    const server = await serveFeed((port, url) => ({
      version: 'v9.0.0',
      platforms: { [url.searchParams.get('platform')]: { url: `http://127.0.0.1:${port}/packages/tessel`, signature: server.signature } },
    }));
    server.package = Buffer.from('a package signed with the test key');
    server.signature = minisign(key, server.package);
    t.after(() => {
      server.close();
      removeHome(home);
    });
    const original = readFileSync(installed);

    // The fault would end the process before the window; the bare start would skip the front end.
    const app = await launch({
      home,
      program: installed,
      bare: true,
      env: {
        TESSEL_E2E_FAULT: 'context',
        TESSEL_E2E_FIRST_FRAME: frame,
        TESSEL_E2E_OPEN_PATH: chosen,
        TESSEL_UPDATE_FEED: `http://127.0.0.1:${server.address().port}`,
        TESSEL_UPDATE_PUBKEY: key.publicKeyB64,
      },
    });
    try {
      await app.waitForBridge();
      assert.equal(await app.driver.executeScript('return window.__TESSEL_BARE__ === true'), false, 'started bare');
      for (const name of ['e2e_drop', 'e2e_window_state']) {
        assert.deepEqual(await app.call(name, { paths: [chosen] }), { ok: false, value: `shell call ${name} not found` });
      }
      assert.ok(!existsSync(frame), 'the first frame was written to the hook\'s file');
      // The feed is the deployment's to choose; the key that packages are checked against is not.
      assert.deepEqual((await app.call('update_check')).ok, true);
      const install = await app.call('update_install');
      assert.equal(install.ok, false, JSON.stringify(install));
      assert.ok(readFileSync(installed).equals(original), 'the program was replaced');
    } finally {
      await app.quit();
    }
  });
});
