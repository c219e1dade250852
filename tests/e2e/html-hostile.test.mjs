// A hostile HTML page in the interactive view: it tries every way out it knows (the app's bridge
// object through its own, parent and top windows, the app's storage, the native message channel,
// navigating the window, popups, forged bridge messages, fetching the app) and nothing reaches the
// app. A message with the pane's real session id from another window than the page's is ignored too.
import assert from 'node:assert/strict';
import { cpSync, existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { launch, makeHome, removeHome, repoRoot, stopDisplay, waitFor } from './harness.mjs';
import { tabPaths } from './tabs.mjs';

after(() => stopDisplay());

const FRAME = '[data-tl-layer][data-tl-active="true"] iframe[data-tl-html-frame="interactive"]';

async function inFrame(app, fn) {
  await app.driver.switchTo().frame(await app.driver.findElement(By.css(FRAME)));
  try {
    return await fn(app.driver);
  } finally {
    await app.driver.switchTo().defaultContent();
  }
}

test('a hostile page reaches nothing of the app', async (t) => {
  const home = makeHome();
  t.after(() => removeHome(home));
  const site = join(home.root, 'hostile');
  cpSync(join(repoRoot, 'tests', 'fixtures', 'html-hostile'), site, { recursive: true });
  const page = join(site, 'index.html');
  // Whatever would be handed to the desktop's opener is written down instead.
  const bin = join(home.root, 'bin');
  const opened = join(home.root, 'opened.txt');
  mkdirSync(bin);
  writeFileSync(join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`, { mode: 0o755 });

  const app = await launch({ home, args: [page], env: { PATH: `${bin}:${process.env.PATH}` } });
  try {
    let report = null;
    const done = await waitFor(async () => {
      try {
        report = await inFrame(app, (driver) => driver.executeScript('return document.body.dataset.done === "yes" ? document.getElementById("report").textContent : null'));
      } catch {
        return false;
      }
      return report !== null && !report.includes('pending');
    }, 20000, 100);
    assert.ok(done, `the page never finished its attempts: ${report}`);
    const attempts = JSON.parse(report);
    assert.deepEqual(Object.keys(attempts).sort(), [
      'app fetch', 'cookie', 'forged link', 'indexedDB', 'native channel', 'own shell', 'own storage',
      'parent document', 'parent navigation', 'parent shell', 'parent storage', 'popup', 'top navigation', 'top shell',
    ]);
    for (const [name, outcome] of Object.entries(attempts)) assert.match(outcome, /^blocked/, `${name}: ${outcome}`);

    // A message with the pane's own session id, but from the app's window instead of the page's.
    const bridge = await inFrame(app, (driver) => driver.executeScript('return document.querySelector("script[data-tl-link-bridge]").textContent'));
    const sessionId = /const SESSION = "([^"]+)"|var SESSION = "([^"]+)"/.exec(bridge)?.slice(1).find(Boolean);
    assert.ok(sessionId, 'the page carries no session id');
    await app.driver.executeScript(
      'window.postMessage({ type: "tessel:interactive-html-link", sessionId: arguments[0], href: "http://127.0.0.1:9/forged", newTab: true }, "*")',
      sessionId,
    );
    // A real click afterwards goes through the same path: once its tab is there, the forged one would be too.
    await inFrame(app, async (driver) => driver.findElement(By.id('real')).click());
    assert.ok(await waitFor(async () => (await tabPaths(app)).includes('web:http://127.0.0.1:9/allowed'), 10000), 'the real link did not open its tab');
    assert.deepEqual(await tabPaths(app), [page, 'web:http://127.0.0.1:9/allowed']);

    // Nothing changed in the app: its page, its settings, its storage, the desktop.
    assert.equal(await app.driver.executeScript('return window.location.href'), 'tessel://app/index.html');
    assert.equal(await app.driver.executeScript('return localStorage.getItem("tl.hostile")'), null);
    assert.deepEqual(await app.invoke('settings_get', { key: 'hostile' }), { ok: true, value: null });
    assert.equal(existsSync(opened), false, 'the desktop was asked to open something');
  } finally {
    await app.quit();
  }
});
