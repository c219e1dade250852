// The MDX pane in the real app: a page that imports a local chart component (which imports a
// TypeScript helper) renders in the preview frame and its component reacts to clicks; a code sample
// that shows imports renders as text and a picture beside the page is shown; find works from inside
// the frame; a link to another MDX file opens it in a background tab; editing the source updates
// the preview; a bare import and an import from outside the folder show the compile error card with
// their kind; a throwing click handler shows the runtime error card; a hostile component reaches
// nothing of the app; printing puts the rendered page on paper. Screenshots in light and dark.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, existsSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { By, Key, until } from 'selenium-webdriver';
import { launch, makeHome, removeHome, repoRoot, screenshot, stopDisplay, waitFor, writeFixture } from './harness.mjs';
import { activePath, pressKeys, tabPaths } from './tabs.mjs';

after(() => stopDisplay());

const layer = (path) => `[data-tl-layer-path="${path}"]`;
const frameOf = (path) => `${layer(path)} iframe[data-tl-mdx-frame]`;

// Runs `fn` inside the preview frame of `path`'s layer.
async function inFrame(app, path, fn) {
  await app.driver.switchTo().frame(await app.driver.findElement(By.css(frameOf(path))));
  try {
    return await fn(app.driver);
  } finally {
    await app.driver.switchTo().defaultContent();
  }
}

// Waits until the frame's script `check` answers something truthy; answers it.
async function frameAnswer(app, path, check, what, timeoutMs = 30000) {
  let answer = null;
  const met = await waitFor(async () => {
    try {
      answer = await inFrame(app, path, (driver) => driver.executeScript(check));
    } catch {
      return false;
    }
    return Boolean(answer);
  }, timeoutMs, 100);
  assert.ok(met, `${what} (last answer: ${JSON.stringify(answer)})`);
  return answer;
}

async function showTab(app, path) {
  await (await app.driver.findElement(By.css(`[data-tl-tab="${path}"] button`))).click();
  assert.ok(await waitFor(async () => (await activePath(app)) === path, 10000), `${path} is not in front`);
  // Painted before anything is looked at.
  await app.driver.executeAsyncScript('const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()))');
}

// The error card over the preview of `path`: {kind, text}, once there.
async function errorCard(app, path) {
  let card = null;
  await waitFor(async () => {
    card = await app.driver.executeScript(
      'const card = document.querySelector(arguments[0] + " [data-tl-mdx-error]"); return card ? { kind: card.dataset.tlMdxError, text: card.textContent } : null;',
      layer(path),
    );
    return card !== null;
  }, 20000);
  assert.ok(card, `no error card over ${path}`);
  return card;
}

async function setTheme(app, preset) {
  await (await app.driver.wait(until.elementLocated(By.css('button[aria-label="Settings"]')), 10000)).click();
  await (await app.driver.wait(until.elementLocated(By.css('[data-tl-settings-nav="theme"]')), 5000)).click();
  await (await app.driver.wait(until.elementLocated(By.css(`select[data-tl-theme-preset] option[value="${preset}"]`)), 5000)).click();
  await (await app.driver.findElement(By.css('button[aria-label="Close settings"]'))).click();
  assert.ok(await waitFor(async () => (await app.driver.findElements(By.css('[data-tl-settings-section]'))).length === 0, 5000), 'the settings stayed open');
}

test('MDX pane: local components render and react, edits show, imports are confined, errors are explained, hostile code stays in its frame', async (t) => {
  const home = makeHome();
  t.after(() => removeHome(home));
  const docs = join(home.root, 'docs');
  cpSync(join(repoRoot, 'tests', 'fixtures', 'mdx'), docs, { recursive: true });
  // Files that exist, but outside the documents' folder.
  writeFixture(home.root, 'up.js', 'export default 1;\n');
  writeFixture(home.root, 'outside/secret.mdx', '# Secret\n');
  const doc = (name) => join(docs, name);
  const [guide, other, bare, escape, thrower, hostile] = ['guide.mdx', 'other.mdx', 'broken-bare.mdx', 'broken-escape.mdx', 'thrower.mdx', 'hostile.mdx'].map(doc);

  const printed = join(home.root, 'printed.pdf');
  const app = await launch({ home, args: [bare, escape, thrower, hostile, guide], env: { TESSEL_E2E_PRINT_PATH: printed } });
  try {
    await app.waitForBridge();
    assert.ok(await waitFor(async () => (await activePath(app)) === guide, 20000), 'guide.mdx is not in front');

    // The page, its chart (drawn from the component and its helper) and the code sample as text.
    const rendered = await frameAnswer(
      app,
      guide,
      `const root = document.getElementById('root');
       const h1 = root.querySelector('h1');
       if (!h1) return null;
       return JSON.stringify({
         title: h1.textContent,
         caption: root.querySelector('figure.chart figcaption')?.textContent,
         bars: [...root.querySelectorAll('figure.chart rect')].map((rect) => rect.getAttribute('height')),
         sample: root.querySelector('pre code.language-jsx')?.textContent,
         callout: root.querySelector('aside.tl-mdx-callout')?.textContent,
         table: root.querySelectorAll('table tr').length,
         tasks: root.querySelectorAll('input[type=checkbox]').length,
         picture: root.querySelector('img')?.complete && root.querySelector('img').naturalWidth > 0 ? root.querySelector('img').src.slice(0, 26) : null,
       });`,
      'the guide never rendered',
    );
    assert.deepEqual(JSON.parse(rendered), {
      title: 'Sales guide',
      caption: 'Units per quarter — 100 in all',
      bars: ['26', '65', '45', '80'],
      sample: 'import Chart from "./Chart.jsx"\nimport React from "react"\n\n<Chart values={[1, 2, 3]} />\n',
      callout: 'Reading the chartThe bars share one scale; press the button under the chart to count a review.',
      table: 4,
      tasks: 2,
      picture: 'data:image/svg+xml;base64,',
    });
    assert.equal((await app.driver.findElements(By.css(`${layer(guide)} [data-tl-mdx-error]`))).length, 0);

    // The component keeps its count across clicks.
    await inFrame(app, guide, async (driver) => {
      const button = await driver.findElement(By.xpath('//button[contains(., "Count a review")]'));
      await button.click();
      await button.click();
      assert.equal(await driver.findElement(By.css('[data-reviews]')).getText(), '2');
    });
    await screenshot(app.driver, 'mdx-light');

    // Find from inside the frame (Ctrl+F there) searches the rendered document in the frame.
    await inFrame(app, guide, async (driver) => {
      await driver.findElement(By.css('#root h1')).click();
      await pressKeys(app, 'f');
    });
    const query = await app.driver.wait(until.elementLocated(By.css('input[aria-label="Find text"]')), 5000);
    await query.sendKeys('review');
    assert.ok(await waitFor(async () => (await app.driver.findElement(By.css('body')).getText()).includes('1 / 3'), 5000), 'the counter does not read 1 / 3');
    assert.equal(await inFrame(app, guide, (driver) => driver.executeScript('return document.querySelector("span.__tl_find_active").textContent')), 'review');
    await screenshot(app.driver, 'mdx-find');
    await (await app.driver.findElement(By.css('[data-tl-find-close]'))).click();
    assert.ok(await waitFor(async () => (await inFrame(app, guide, (driver) => driver.executeScript('return document.querySelectorAll("span.__tl_find").length'))) === 0, 5000), 'the marks stayed');

    // A link to another MDX file opens it behind the current tab.
    await inFrame(app, guide, async (driver) => driver.findElement(By.css('a[href="other.mdx"]')).click());
    assert.ok(await waitFor(async () => (await tabPaths(app)).includes(other), 10000), 'other.mdx did not open');
    assert.equal(await activePath(app), guide);

    // Editing the source updates the preview.
    await (await app.driver.findElement(By.css('[data-tl-view-switch="mdx"] button'))).click();
    // The drawer may still scroll (to the find bar's match) as it opens: the click is repeated until the caret is on the heading.
    const headingLine = By.xpath(`//*[@data-tl-layer-path="${guide}"]//*[@data-tl-source-drawer]//*[contains(@class, "cm-line")][starts-with(., "# Sales guide")]`);
    const onHeading = async () => {
      await (await app.driver.wait(until.elementLocated(headingLine), 15000)).click();
      return app.driver.executeScript('return document.querySelector(arguments[0] + " [data-tl-source-drawer] .cm-activeLine")?.textContent === "# Sales guide"', layer(guide));
    };
    assert.ok(await waitFor(onHeading, 15000, 300), 'the caret never reached the heading');
    await app.driver.actions().sendKeys(Key.END, ' (edited)').perform();
    await frameAnswer(app, guide, `return document.querySelector('#root h1')?.textContent === 'Sales guide (edited)'`, 'the preview did not follow the edit');
    // Saved with the status bar's button (keys sent after reading the frame may still go to the frame).
    await (await app.driver.findElement(By.xpath('//button[normalize-space()="save"]'))).click();
    assert.ok(await waitFor(() => readFileSync(guide, 'utf8').includes('# Sales guide (edited)\n'), 10000), `the edit was not saved: ${JSON.stringify(readFileSync(guide, 'utf8').slice(0, 120))}`);
    assert.equal(await app.driver.findElement(By.css(`${layer(guide)} [role="separator"]`)).getAttribute('aria-label'), 'Resize MDX source drawer');
    await screenshot(app.driver, 'mdx-source');
    await (await app.driver.findElement(By.css('[data-tl-view-switch="mdx"] button'))).click();

    // A bare import and an import from outside the folder: the compile error card with its kind.
    await showTab(app, bare);
    const bareCard = await errorCard(app, bare);
    assert.equal(bareCard.kind, 'bare-import');
    assert.match(bareCard.text, /^Bare import not allowed/);
    assert.ok(bareCard.text.includes('MDX cannot import "lodash" — bare package imports are not allowed.'), bareCard.text);
    assert.ok(bareCard.text.includes('Hint: import relative files only'), bareCard.text);
    await screenshot(app.driver, 'mdx-error-light');
    await showTab(app, escape);
    const escapeCard = await errorCard(app, escape);
    assert.equal(escapeCard.kind, 'escapes-root');
    assert.ok(escapeCard.text.includes(`MDX import "../up.js" is outside the opened file's folder.`), escapeCard.text);

    // A click handler that throws: the runtime error card.
    await showTab(app, thrower);
    await frameAnswer(app, thrower, `return !!document.getElementById('fail')`, 'the thrower never rendered');
    await inFrame(app, thrower, async (driver) => driver.findElement(By.id('fail')).click());
    const runtimeCard = await errorCard(app, thrower);
    assert.equal(runtimeCard.kind, 'internal');
    assert.match(runtimeCard.text, /^MDX runtime error/);
    assert.ok(runtimeCard.text.includes('EventHandlerError: the handler gave up'), runtimeCard.text);
    await screenshot(app.driver, 'mdx-runtime-error-light');

    // A hostile component reaches nothing of the app.
    await showTab(app, hostile);
    const report = await frameAnswer(
      app,
      hostile,
      `return document.body.dataset.done === 'yes' && !document.getElementById('report').textContent.includes('pending') ? document.getElementById('report').textContent : null`,
      'the hostile component never finished its attempts',
    );
    const attempts = JSON.parse(report);
    assert.deepEqual(Object.keys(attempts).sort(), [
      'app fetch', 'cookie', 'forged link', 'indexedDB', 'native channel', 'own shell', 'own storage',
      'parent document', 'parent navigation', 'parent shell', 'parent storage', 'top navigation', 'top shell',
    ]);
    for (const [name, outcome] of Object.entries(attempts)) assert.match(outcome, /^blocked/, `${name}: ${outcome}`);
    assert.equal(await app.driver.executeScript('return window.location.href'), 'tessel://app/index.html');
    assert.equal(await app.driver.executeScript('return typeof window.tesselShell'), 'object');
    assert.equal(await app.driver.executeScript('return localStorage.getItem("tl.hostile")'), null);
    assert.deepEqual(await app.invoke('settings_get', { key: 'hostile' }), { ok: true, value: null });
    // The forged link to a file outside the folder opened nothing.
    assert.deepEqual((await tabPaths(app)).sort(), [bare, escape, thrower, hostile, guide, other].sort());

    // The dark theme: the preview and the cards in its colours.
    const background = () => inFrame(app, guide, (driver) => driver.executeScript('return getComputedStyle(document.documentElement).backgroundColor'));
    await showTab(app, guide);
    const light = await background();
    await setTheme(app, 'tessel-night');
    assert.ok(await waitFor(async () => (await background()) !== light, 10000), 'the preview kept its light colours');
    await screenshot(app.driver, 'mdx-dark');
    await showTab(app, bare);
    await screenshot(app.driver, 'mdx-error-dark');
    await showTab(app, thrower);
    await screenshot(app.driver, 'mdx-runtime-error-dark');

    // Printing the preview puts the rendered document on paper (the frame's, whole, not its visible box).
    await showTab(app, guide);
    await pressKeys(app, 'p');
    const pdfDone = () => existsSync(printed) && statSync(printed).size > 0 && readFileSync(printed).subarray(-16).toString('latin1').includes('%%EOF');
    assert.ok(await waitFor(pdfDone, 60000, 200), 'no PDF was printed');
    const paper = spawnSync('pdftotext', ['-layout', printed, '-'], { encoding: 'utf8' }).stdout.replace(/\s+/g, ' ');
    for (const text of ['Sales guide (edited)', 'Units per quarter — 100 in all', 'import React from "react"', 'See also the other guide.']) {
      assert.ok(paper.includes(text), `"${text}" is not on paper: ${paper.slice(0, 400)}`);
    }
    spawnSync('pdftoppm', ['-png', '-r', '50', '-f', '1', '-l', '1', '-singlefile', printed, join(repoRoot, 'tests', 'e2e', 'output', 'mdx-print')]);
  } catch (error) {
    await screenshot(app.driver, 'mdx-failure');
    throw error;
  } finally {
    await app.quit();
  }
});
