// The document workspace in the real app: tabs opened from the command line, switching and closing
// with the most-recent rule, reopening, editing, changes made by another program (silent reload
// when clean, the conflict dialog when edited) and find across the open tabs.
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { after, describe, test } from 'node:test';
import { By, Key, until } from 'selenium-webdriver';
import { launch, makeHome, removeHome, screenshot, stopDisplay, waitFor, writeFixture } from './harness.mjs';
import { activePath, editorShown, layerText, pressKeys, tab, typeAtEnd } from './tabs.mjs';

after(() => stopDisplay());

async function activate(app, path) {
  await (await app.driver.findElement(By.css(`[data-tl-tab="${path}"] button[aria-current], [data-tl-tab="${path}"] button:first-of-type`))).click();
  assert.ok(await waitFor(async () => (await activePath(app)) === path, 10000), `${path} did not become active`);
  // A tab shown for the first time mounts its editor after its first frames.
  assert.ok(await editorShown(app, path), `${path} is not shown`);
}

describe('document workspace', () => {
  test('tabs open, switch, close to the most recent one, reopen, and follow changes on disk', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const a = writeFixture(home.root, 'docs/alpha.txt', 'alpha first line\nshared needle here\n');
    const b = writeFixture(home.root, 'docs/beta.txt', '# Beta\n\nAnother needle.\n');
    const c = writeFixture(home.root, 'docs/gamma.txt', 'gamma text\n');

    const app = await launch({ home, args: [a, b, c] });
    try {
      await app.driver.wait(until.elementLocated(tab(c)), 20000);
      assert.ok(await waitFor(async () => (await app.driver.findElements(By.css('[data-tl-tab]'))).length === 3, 10000));
      assert.ok(await waitFor(async () => (await layerText(app, c))?.includes('gamma text'), 10000), 'gamma is not shown');

      // Activation order: gamma (last opened), alpha, beta. Closing beta goes back to alpha, not to
      // its neighbour gamma.
      await activate(app, a);
      await activate(app, b);
      await (await app.driver.findElement(By.css(`[data-tl-tab="${b}"] [data-tl-tab-close]`))).click();
      assert.ok(await waitFor(async () => (await app.driver.findElements(tab(b))).length === 0, 10000), 'beta did not close');
      assert.equal(await activePath(app), a);

      await pressKeys(app, 't', { shift: true });
      assert.ok(await waitFor(async () => (await activePath(app)) === b, 10000), 'beta was not reopened');
      assert.ok(await editorShown(app, b), 'beta is not shown');
      await screenshot(app.driver, 'workspace-three-tabs');

      // Typing marks the document edited.
      await activate(app, a);
      await typeAtEnd(app, a, 'typed words');
      assert.ok(await waitFor(async () => (await app.driver.findElement(tab(a)).getAttribute('data-tl-dirty')) === 'true', 10000), 'no dirty mark');

      // Another program changes gamma, which has no edits: it reloads without asking.
      await new Promise((resolve) => setTimeout(resolve, 600));
      writeFileSync(c, 'gamma rewritten elsewhere\n');
      assert.ok(await waitFor(async () => (await layerText(app, c))?.includes('gamma rewritten elsewhere'), 10000), 'gamma was not reloaded');
      assert.equal((await app.driver.findElements(By.css('[role="alertdialog"]'))).length, 0);

      // ... and alpha, which has edits: the user is asked, and keeping the edits keeps them.
      writeFileSync(a, 'alpha changed elsewhere\nshared needle here\n');
      const dialog = await app.driver.wait(until.elementLocated(By.css('[role="alertdialog"]')), 10000);
      // The dialog fades in: wait until its text is painted.
      assert.ok(await waitFor(async () => /File changed on disk/.test(await dialog.getText()), 5000), 'the conflict dialog shows no title');
      assert.match(await dialog.getText(), /“alpha\.txt” changed outside Tessel while you have unsaved edits/);
      await screenshot(app.driver, 'workspace-conflict');
      await (await dialog.findElement(By.xpath('.//button[normalize-space()="Keep my changes"]'))).click();
      assert.ok(await waitFor(async () => (await app.driver.findElements(By.css('[role="alertdialog"]'))).length === 0, 10000));
      assert.match(await layerText(app, a), /typed words/);

      // A second change: this time the disk wins.
      await new Promise((resolve) => setTimeout(resolve, 1100));
      writeFileSync(a, 'alpha from disk again\nshared needle here\nand longer\n');
      const again = await app.driver.wait(until.elementLocated(By.css('[role="alertdialog"]')), 10000);
      await (await again.findElement(By.xpath('.//button[normalize-space()="Reload from disk"]'))).click();
      assert.ok(await waitFor(async () => (await layerText(app, a))?.includes('alpha from disk again'), 10000), 'alpha was not reloaded');
      assert.equal(await app.driver.findElement(tab(a)).getAttribute('data-tl-dirty'), 'false');

      // Find across every open tab: "needle" is in alpha and beta.
      await pressKeys(app, 'f');
      const query = await app.driver.wait(until.elementLocated(By.css('[data-tl-find-query]')), 10000);
      const scope = await app.driver.findElement(By.css('[data-tl-find-scope-toggle]'));
      if ((await app.driver.findElement(By.css('[data-tl-find-bar]')).getAttribute('data-tl-find-scope')) !== 'all') await scope.click();
      await query.sendKeys('needle');
      const counter = await app.driver.findElement(By.css('[data-tl-find-counter]'));
      assert.ok(await waitFor(async () => /\/\s*2$/.test((await counter.getText()).trim()), 10000), `counter: ${await counter.getText()}`);
      await (await app.driver.findElement(By.css('[data-tl-find-next]'))).click();
      assert.ok(await waitFor(async () => (await activePath(app)) === b, 10000), 'the second match did not activate beta');
      assert.ok(await editorShown(app, b), 'beta is not shown');
      await new Promise((resolve) => setTimeout(resolve, 300));
      await screenshot(app.driver, 'workspace-find-all');
    } catch (error) {
      await screenshot(app.driver, 'workspace-failure');
      throw error;
    } finally {
      await app.quit();
    }
  });

  test('find asked for the moment a tab is first switched to opens once its editor is up', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const a = writeFixture(home.root, 'docs/alpha.txt', 'alpha needle\n');
    const c = writeFixture(home.root, 'docs/gamma.txt', 'gamma\n');
    const app = await launch({ home, args: [a, c] });
    try {
      assert.ok(await waitFor(async () => (await layerText(app, c))?.includes('gamma'), 20000), 'gamma is not shown');
      // Alpha has never been shown: its editor comes up a few frames after the switch.
      await pressKeys(app, '1');
      await pressKeys(app, 'f');
      const bar = `[data-tl-layer-path="${a}"] [data-tl-find-bar]`;
      assert.ok(await waitFor(async () => app.driver.executeScript('return document.querySelector(arguments[0]) !== null', bar), 5000), 'find did not open');
      assert.ok(await waitFor(async () => app.driver.executeScript('return document.activeElement?.matches("[data-tl-find-query]") ?? false'), 5000), 'the query field has no focus');
    } finally {
      await app.quit();
    }
  });

  test('a file of megabytes opens intact, takes typing at its end and saves back byte for byte', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    // Large enough to travel apart from the command result; a byte-order mark and characters of
    // two, three and four bytes must survive the trip.
    const body = 'Ünïcödé line — café ☕ 😀 and some plain words to fill it out\n'.repeat(30000);
    const original = `\uFEFF${body}THE END ☕`;
    const big = writeFixture(home.root, 'big.txt', original);
    assert.ok(Buffer.byteLength(original) > 2 * 1024 * 1024);

    const app = await launch({ home, args: [big] });
    try {
      await app.driver.wait(until.elementLocated(tab(big)), 20000);
      assert.ok(await editorShown(app, big), 'the big file is not shown');
      assert.ok(
        await waitFor(async () => (await app.driver.findElements(By.css(`[data-tl-layer-path="${big}"] [data-tl-pane-loading]`))).length === 0, 10000),
        'the loading skeleton stays',
      );
      const editor = await app.driver.findElement(By.css(`[data-tl-layer-path="${big}"] .cm-content`));
      await editor.click();
      await pressKeys(app, Key.END);
      assert.ok(await waitFor(async () => (await layerText(app, big))?.includes('THE END ☕'), 10000), 'the end of the file is not shown');
      await app.driver.actions().sendKeys(' — done').perform();
      assert.ok(await waitFor(async () => (await app.driver.findElement(tab(big)).getAttribute('data-tl-dirty')) === 'true', 10000), 'no dirty mark');
      await screenshot(app.driver, 'workspace-big-file');
      await pressKeys(app, 's');
      assert.ok(
        await waitFor(async () => readFileSync(big, 'utf8') === `${original} — done`, 15000),
        'the saved file differs from the text shown',
      );

      // Another program rewrites it while it is clean: the long text reloads in place.
      await new Promise((resolve) => setTimeout(resolve, 1100));
      writeFileSync(big, `${body}A NEW ENDING FROM ELSEWHERE`);
      assert.ok(
        await waitFor(async () => (await layerText(app, big))?.includes('A NEW ENDING FROM ELSEWHERE'), 15000),
        'the rewritten file was not reloaded',
      );
      assert.equal(await app.driver.findElement(tab(big)).getAttribute('data-tl-dirty'), 'false');
    } catch (error) {
      await screenshot(app.driver, 'workspace-big-failure');
      throw error;
    } finally {
      await app.quit();
    }
  });
});
