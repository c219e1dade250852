// Web tabs in the real app, on a local HTTP server started by the test: the page shows in its
// sandboxed frame and cannot reach the app around it; the viewport buttons set the frame's width
// and reload makes the frame anew; a site that refuses to be framed, and an address nothing answers
// at, are explained in the address bar; a page that sends its frame to the app's own address stays
// where it was.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { ensureDisplay, launch, makeHome, removeHome, repoRoot, stopDisplay, waitFor } from './harness.mjs';
import { activePath, tabPaths } from './tabs.mjs';

after(() => stopDisplay());

const ACTIVE = '[data-tl-layer][data-tl-active="true"]';

const PAGES = {
  '/': [
    {},
    `<!doctype html><title>Local</title><h1>Local server page</h1>
     <script>
       const tries = {};
       const attempt = (name, fn) => { try { tries[name] = String(fn()); } catch (error) { tries[name] = 'blocked: ' + error.name; } };
       attempt('parent shell', () => parent.tesselShell);
       attempt('top shell', () => top.tesselShell);
       attempt('top navigation', () => { top.location.href = 'http://127.0.0.1:9/top'; return 'navigated'; });
       attempt('popup', () => window.open('http://127.0.0.1:9/popup'));
       document.body.dataset.tries = JSON.stringify(tries);
     </script>`,
  ],
  '/deny': [{ 'X-Frame-Options': 'DENY' }, '<!doctype html><h1>Never framed</h1>'],
  '/ancestors': [{ 'Content-Security-Policy': "frame-ancestors 'none'" }, '<!doctype html><h1>Never framed</h1>'],
  '/to-app': [
    {},
    `<!doctype html><h1>Going to the app</h1>
     <iframe id="nested" src="tessel://app/index.html"></iframe>
     <script>setTimeout(() => { document.body.dataset.left = 'yes'; location.href = 'tessel://app/index.html'; }, 200);</script>`,
  ],
};

async function screen(name) {
  await new Promise((done) => setTimeout(done, 300));
  const dir = join(repoRoot, 'tests', 'e2e', 'output');
  mkdirSync(dir, { recursive: true });
  spawnSync('import', ['-window', 'root', '-crop', '1100x750+0+0', join(dir, `${name}.png`)], { env: { ...process.env, DISPLAY: await ensureDisplay() } });
}

const openUrl = (app, url) => app.driver.executeScript('window.dispatchEvent(new CustomEvent("tessel:open-url-tab", { detail: arguments[0] }))', url);
const notice = (app) => app.driver.executeScript(`return document.querySelector('${ACTIVE} [data-tl-address-notice]')?.textContent ?? null`);
const frameWidth = (app) => app.driver.executeScript(`return Math.round(document.querySelector('${ACTIVE} iframe[data-tl-web-frame]').getBoundingClientRect().width)`);

async function inWebFrame(app, fn) {
  await app.driver.switchTo().frame(await app.driver.findElement(By.css(`${ACTIVE} iframe[data-tl-web-frame]`)));
  try {
    return await fn(app.driver);
  } finally {
    await app.driver.switchTo().defaultContent();
  }
}

async function frameRead(app, script, what) {
  let last = null;
  const met = await waitFor(async () => {
    try {
      last = await inWebFrame(app, (driver) => driver.executeScript(script));
    } catch {
      return false;
    }
    return Boolean(last);
  }, 15000, 100);
  assert.ok(met, `${what}: ${last}`);
  return last;
}

test('web tabs show local pages and say why others cannot be shown', async (t) => {
  const server = createServer((request, response) => {
    const page = PAGES[request.url];
    if (!page) {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not here');
      return;
    }
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', ...page[0] });
    response.end(page[1]);
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  t.after(() => server.close());
  const base = `http://127.0.0.1:${server.address().port}`;
  // A port nothing listens on: taken, then given back.
  const closed = await new Promise((done) => {
    const probe = createServer().listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => done(port));
    });
  });
  const home = makeHome();
  t.after(() => removeHome(home));

  const app = await launch({ home });
  try {
    await app.waitForBridge();

    // The page shows and runs, and reaches nothing of the app.
    await openUrl(app, `${base}/`);
    assert.ok(await waitFor(async () => (await activePath(app)) === `web:${base}/`, 10000), 'the web tab did not open');
    const tries = JSON.parse(await frameRead(app, 'return document.body?.dataset.tries ?? null', 'the page did not run'));
    assert.deepEqual(tries, {
      'parent shell': 'blocked: SecurityError',
      'top shell': 'blocked: SecurityError',
      'top navigation': 'blocked: SecurityError',
      popup: 'null',
    });
    assert.equal(await inWebFrame(app, (driver) => driver.executeScript('return document.querySelector("h1").textContent')), 'Local server page');
    assert.equal(await notice(app), null);
    await screen('web-tab');

    // Viewports and reload.
    const full = await frameWidth(app);
    await (await app.driver.findElement(By.css(`${ACTIVE} [data-tl-html-tool="viewport-tablet"]`))).click();
    assert.ok(await waitFor(async () => (await frameWidth(app)) === Math.min(768, full), 5000), `tablet width: ${await frameWidth(app)}`);
    await (await app.driver.findElement(By.css(`${ACTIVE} [data-tl-html-tool="viewport-mobile"]`))).click();
    assert.ok(await waitFor(async () => (await frameWidth(app)) === 390, 5000), `mobile width: ${await frameWidth(app)}`);
    await screen('web-tab-mobile');
    await inWebFrame(app, (driver) => driver.executeScript('window.__before = true'));
    await (await app.driver.findElement(By.css(`${ACTIVE} [data-tl-html-tool="reload"]`))).click();
    await frameRead(app, 'return document.body?.dataset.tries && window.__before === undefined', 'reload did not make the frame anew');

    // Sites that refuse to be framed, and an address nothing answers at, are explained.
    for (const path of ['/deny', '/ancestors']) {
      await openUrl(app, `${base}${path}`);
      assert.ok(await waitFor(async () => /does not allow its pages to be shown inside other apps/.test((await notice(app)) ?? ''), 10000), `${path}: ${await notice(app)}`);
    }
    await screen('web-tab-refused');
    await openUrl(app, `http://127.0.0.1:${closed}/`);
    assert.ok(await waitFor(async () => /Nothing has answered at this address yet/.test((await notice(app)) ?? ''), 20000), `unreachable: ${await notice(app)}`);

    // A page sending its frame to the app's own address stays where it was; the app is not framed.
    await openUrl(app, `${base}/to-app`);
    await frameRead(app, 'return document.body?.dataset.left === "yes"', 'the page did not try to leave');
    assert.ok(
      await waitFor(async () => (await app.driver.executeScript(`return document.querySelector('${ACTIVE} iframe[data-tl-web-frame]').contentWindow.length`)) === 1, 5000),
      'the nested frame is gone',
    );
    // Long enough for the navigation to have happened, if it were allowed: the frame is still the server's page.
    await new Promise((done) => setTimeout(done, 1000));
    assert.equal(await inWebFrame(app, (driver) => driver.executeScript('return location.href')), `${base}/to-app`);
    const nested = await inWebFrame(app, async (driver) => {
      await driver.switchTo().frame(await driver.findElement(By.id('nested')));
      return driver.executeScript('return location.href + "|" + (typeof window.tesselShell) + "|" + document.querySelectorAll("#root").length');
    });
    assert.doesNotMatch(nested, /^tessel:\/\/app\/index\.html\|.*\|1$/, `the app loaded inside the page: ${nested}`);
    assert.equal(await app.driver.executeScript('return window.location.href'), 'tessel://app/index.html');
    assert.equal((await tabPaths(app)).length, 5);
  } finally {
    await app.quit();
  }
});
