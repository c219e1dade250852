// The app driven by the keyboard alone: no clicks from the first key to the last. Focus moves with
// Tab, menus open from their keys, dialogs close with Escape and give focus back.
import assert from 'node:assert/strict';
import { after, describe, test } from 'node:test';
import { By, Key, until } from 'selenium-webdriver';
import { launch, makeHome, removeHome, screenshot, stopDisplay, waitFor, writeFixture } from './harness.mjs';
import { activePath, editorShown, tabPaths } from './tabs.mjs';

after(() => stopDisplay());

const script = (app, body, ...args) => app.driver.executeScript(body, ...args);
// The focused element, described by what the user hears: its role, name and a marker for tests.
const focused = (app) =>
  script(app, `const el = document.activeElement;
    if (!el || el === document.body) return { name: '', tab: null, role: '' };
    return { name: el.getAttribute('aria-label') || (el.textContent || '').trim(), tab: el.closest('[data-tl-tab]')?.getAttribute('data-tl-tab') ?? null,
      role: el.getAttribute('role') || el.tagName.toLowerCase(), ring: getComputedStyle(el).boxShadow !== 'none', pane: !!el.closest('[data-tl-layer]') };`);

async function keys(app, ...sequence) {
  await app.driver.actions().sendKeys(...sequence).perform();
}

async function chord(app, modifiers, key) {
  let actions = app.driver.actions();
  for (const modifier of modifiers) actions = actions.keyDown(modifier);
  actions = actions.sendKeys(key);
  for (const modifier of [...modifiers].reverse()) actions = actions.keyUp(modifier);
  await actions.perform();
}

// Presses Tab (Shift+Tab with `back`) until the focused element matches, at most `limit` times; every stop of the frame on
// the way must show the focus ring (the documents' own controls are their panes' business).
async function tabTo(app, matches, what, { back = false, limit = 40 } = {}) {
  for (let i = 0; i < limit; i += 1) {
    if (back) await chord(app, [Key.SHIFT], Key.TAB);
    else await keys(app, Key.TAB);
    const now = await focused(app);
    if (now.name && !now.pane) assert.ok(now.ring, `no focus ring on ${JSON.stringify(now)}`);
    if (matches(now)) return now;
  }
  throw new Error(`Tab never reached ${what}`);
}

describe('keyboard only', () => {
  test('open a recent file, switch tabs from the sidebar, run a menu item and a palette command, close dialogs with Escape', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const alpha = writeFixture(home.root, 'docs/alpha.txt', '# Alpha\n\nFirst document.\n');
    const beta = writeFixture(home.root, 'docs/beta.txt', 'Second document.\n');

    const app = await launch({ home, args: [alpha, beta] });
    try {
      await app.driver.wait(until.elementLocated(By.css(`[data-tl-tab="${beta}"]`)), 20000);
      assert.ok(await waitFor(async () => (await tabPaths(app)).length === 2, 10000), 'the two documents did not open');

      // Both closed: the start screen lists them as recent files.
      await chord(app, [Key.CONTROL], 'w');
      await chord(app, [Key.CONTROL], 'w');
      await app.driver.wait(until.elementLocated(By.css('[data-tl-empty-recent]')), 10000);
      assert.deepEqual(await tabPaths(app), []);

      // A recent file from the start screen.
      await tabTo(app, (now) => now.name.endsWith('alpha.txt'), 'the recent entry of alpha.txt');
      await keys(app, Key.ENTER);
      assert.ok(await waitFor(async () => (await activePath(app)) === alpha, 10000), 'alpha did not open from the start screen');

      // A recent file from the sidebar's recent menu: the menu takes focus; arrows and Enter run an entry.
      // Tab goes on from where the start screen's entry was, in the content: onward it would enter
      // alpha's editor and indent there. Backwards it reaches the sidebar (after Escape, from the
      // editor too).
      assert.ok(await editorShown(app, alpha), 'alpha is not shown');
      await keys(app, Key.ESCAPE);
      await tabTo(app, (now) => now.name === 'Recent documents', 'the recent menu button', { back: true });
      await keys(app, Key.ENTER);
      await app.driver.wait(until.elementLocated(By.css('[data-tl-popup="recent"]')), 5000);
      assert.ok(await waitFor(async () => (await focused(app)).role === 'menuitem', 5000), 'the recent menu did not take focus');
      for (let i = 0; i < 3 && !(await focused(app)).name.endsWith('beta.txt'); i += 1) await keys(app, Key.ARROW_DOWN);
      assert.match((await focused(app)).name, /beta\.txt$/);
      await keys(app, Key.ENTER);
      assert.ok(await waitFor(async () => (await activePath(app)) === beta, 10000), 'beta did not open from the recent menu');

      // Tabs switch from the sidebar: arrows move between tabs, Enter activates.
      await tabTo(app, (now) => now.tab === beta && now.name !== '' && !/^(Pin|Unpin|Close) /.test(now.name), 'the tab of beta');
      await keys(app, Key.ARROW_UP);
      assert.equal((await focused(app)).tab, alpha);
      await keys(app, Key.ENTER);
      assert.ok(await waitFor(async () => (await activePath(app)) === alpha, 5000), 'Enter on the tab did not activate alpha');

      // The tab's menu from the keyboard: it takes focus, runs "Pin", and gives focus back.
      await chord(app, [Key.SHIFT], Key.F10);
      await app.driver.wait(until.elementLocated(By.css('[data-tl-popup="tab"]')), 5000);
      assert.equal((await focused(app)).name, 'Open');
      for (let i = 0; i < 5 && (await focused(app)).name !== 'Pin'; i += 1) await keys(app, Key.ARROW_DOWN);
      assert.equal((await focused(app)).name, 'Pin');
      await keys(app, Key.ENTER);
      assert.ok(await waitFor(async () => (await app.driver.findElement(By.css(`[data-tl-tab="${alpha}"]`)).getAttribute('data-tl-pinned')) === 'true', 5000), 'not pinned');
      assert.ok(await waitFor(async () => (await focused(app)).tab === alpha, 5000), `focus went to ${JSON.stringify(await focused(app))}`);

      // A document menu: Alt+V opens View, ArrowUp reaches its last item ("Word wrap"), Enter runs it.
      const wrap = async () => JSON.parse((await script(app, 'return localStorage.getItem("tl.settings.v1")')) ?? '{}').wordWrap ?? true;
      const wrapBefore = await wrap();
      await chord(app, [Key.ALT], 'v');
      await app.driver.wait(until.elementLocated(By.css('[data-tl-menu]')), 5000);
      await keys(app, Key.ARROW_UP);
      assert.match((await focused(app)).name, /Word wrap/);
      await keys(app, Key.ENTER);
      assert.ok(await waitFor(async () => (await wrap()) === !wrapBefore, 5000), 'word wrap did not change');
      assert.ok(await waitFor(async () => (await app.driver.findElements(By.css('[data-tl-menu]'))).length === 0, 5000), 'the menu stayed open');

      // The same menu reached with Tab and opened with Enter; Escape closes it and focus stays on its button.
      await tabTo(app, (now) => now.name === 'File (Alt+F)', 'the File menu');
      await keys(app, Key.ENTER);
      await app.driver.wait(until.elementLocated(By.css('[data-tl-menu]')), 5000);
      await keys(app, Key.ESCAPE);
      assert.ok(await waitFor(async () => (await app.driver.findElements(By.css('[data-tl-menu]'))).length === 0, 5000), 'Escape left the menu open');
      assert.equal((await focused(app)).name, 'File (Alt+F)');

      // A palette command opens the shortcuts help; Escape closes it and focus comes back to the File button.
      await chord(app, [Key.CONTROL, Key.SHIFT], 'p');
      await app.driver.wait(until.elementLocated(By.css('[data-tl-palette-input]')), 5000);
      await keys(app, 'Keyboard shortcuts');
      await app.driver.wait(async () => (await app.driver.findElements(By.css('[data-tl-palette-item]'))).length > 0, 5000);
      await keys(app, Key.ENTER);
      await app.driver.wait(until.elementLocated(By.css('[data-tl-dialog="shortcuts"]')), 5000);
      assert.ok(await waitFor(async () => (await focused(app)).name === 'Close', 5000), 'the help dialog did not take focus');
      // Tab stays inside the dialog.
      await keys(app, Key.TAB);
      assert.equal((await focused(app)).name, 'Close');
      await new Promise((resolve) => setTimeout(resolve, 300));
      await screenshot(app.driver, 'keyboard-help');
      await keys(app, Key.ESCAPE);
      assert.ok(await waitFor(async () => (await app.driver.findElements(By.css('[data-tl-dialog="shortcuts"]'))).length === 0, 5000), 'Escape left the help open');
      assert.equal((await focused(app)).name, 'File (Alt+F)');

      // The settings dialog from the sidebar's button (back from the title bar: Tab in the editor
      // indents); Escape gives focus back to that button.
      await tabTo(app, (now) => now.name === 'Settings', 'the Settings button', { back: true });
      await keys(app, Key.ENTER);
      await app.driver.wait(until.elementLocated(By.css('[data-tl-settings]')), 5000);
      assert.ok(await waitFor(async () => (await script(app, 'return !!document.activeElement?.closest("[data-tl-settings]")')) === true, 5000), 'settings did not take focus');
      await keys(app, Key.ESCAPE);
      assert.ok(await waitFor(async () => (await app.driver.findElements(By.css('[data-tl-settings]'))).length === 0, 5000), 'Escape left the settings open');
      assert.equal((await focused(app)).name, 'Settings');
    } catch (error) {
      await screenshot(app.driver, 'keyboard-failure');
      throw error;
    } finally {
      await app.quit();
    }
  });
});
