// The window chrome in the real app: the page-drawn window buttons and the sidebar's rail.
import assert from 'node:assert/strict';
import { after, describe, test } from 'node:test';
import { By, Key, until } from 'selenium-webdriver';
import { launch, makeHome, onFresh, removeHome, screenshot, startWindowManager, stopDisplay, waitFor, writeFixture } from './harness.mjs';

after(() => stopDisplay());

// What the backend was last told about the sidebar, and whether the window is maximised.
const windowState = async (app) => {
  const answer = await app.call('e2e_window_state');
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value;
};

describe('window chrome', () => {
  test('the sidebar collapses to the rail and back, remembered across a restart; the window buttons are drawn by the page', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const notes = writeFixture(home.root, 'notes.md', '# Notes\n');

    const app = await launch({ home, args: [notes] });
    try {
      await app.driver.wait(until.elementLocated(By.css('[data-tl-sidebar="expanded"]')), 20000);
      for (const name of ['minimize', 'maximize', 'close']) {
        const button = await app.driver.findElement(By.css(`[data-tl-window-button="${name}"]`));
        assert.equal(await button.isDisplayed(), true, name);
      }
      assert.equal(await app.driver.findElement(By.css('[data-tl-window-button="maximize"]')).getAttribute('aria-label'), 'Maximize');
      const title = () => app.driver.executeScript('return document.querySelector("[data-tl-window-title]")?.textContent ?? ""');
      assert.ok(await waitFor(async () => /notes/.test(await title()), 10000), `window title: ${await title()}`);

      assert.deepEqual(await windowState(app), { collapsed: false, maximized: false });

      await (await app.driver.findElement(By.css('button[aria-label="Collapse sidebar"]'))).click();
      await app.driver.wait(until.elementLocated(By.css('[data-tl-sidebar="rail"]')), 5000);
      assert.equal(await app.driver.executeScript('return localStorage.getItem("tl.sidebar.pinned")'), '0');
      assert.ok(await waitFor(async () => (await windowState(app)).collapsed === true, 5000), 'the backend was not told the sidebar collapsed');
      // A screenshot taken at once may still show the frame before the change.
      await new Promise((resolve) => setTimeout(resolve, 500));
      await screenshot(app.driver, 'chrome-rail');
    } finally {
      await app.quit();
    }

    const again = await launch({ home, args: [notes] });
    try {
      await again.driver.wait(until.elementLocated(By.css('[data-tl-sidebar="rail"]')), 20000);
      // A start in the rail tells the backend as well.
      assert.ok(await waitFor(async () => (await windowState(again)).collapsed === true, 5000), 'the backend was not told the sidebar starts collapsed');
      await (await again.driver.findElement(By.css('button[aria-label="Show sidebar"]'))).click();
      await again.driver.wait(until.elementLocated(By.css('[data-tl-sidebar="expanded"]')), 5000);
      assert.ok(await waitFor(async () => (await windowState(again)).collapsed === false, 5000), 'the backend was not told the sidebar expanded');
      assert.ok(await waitFor(async () => (await again.driver.executeScript('return localStorage.getItem("tl.sidebar.pinned")')) === '1', 5000));
    } finally {
      await again.quit();
    }
  });

  test('the command palette runs commands: a new draft, the shortcuts help, the settings', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const app = await launch({ home });
    const palette = async (query) => {
      await app.driver.actions().keyDown(Key.CONTROL).keyDown(Key.SHIFT).sendKeys('p').keyUp(Key.SHIFT).keyUp(Key.CONTROL).perform();
      await onFresh(app.driver, By.css('[data-tl-palette-input]'), (input) => input.sendKeys(query));
      await app.driver.wait(async () => (await app.driver.findElements(By.css('[data-tl-palette-item]'))).length > 0, 5000);
      await app.driver.actions().sendKeys(Key.ENTER).perform();
      assert.ok(await waitFor(async () => (await app.driver.findElements(By.css('[data-tl-palette]'))).length === 0, 5000), `the palette stayed open after "${query}"`);
    };
    try {
      await app.driver.wait(until.elementLocated(By.css('[data-tl-workspace]')), 20000);

      await palette('New text document');
      assert.ok(await waitFor(async () => (await app.driver.findElements(By.css('[data-tl-tab^="untitled:"]'))).length === 1, 5000), 'no draft tab');

      await palette('Keyboard shortcuts');
      await app.driver.wait(until.elementLocated(By.xpath('//*[@role="dialog"][.//*[contains(., "Command palette")]]')), 5000);
      // The dialog fades in; its text is read from the document, not from what is painted yet.
      const helpText = () => app.driver.executeScript('return document.querySelector("[role=dialog]")?.textContent ?? ""');
      assert.ok(await waitFor(async () => /Command palette\s*Ctrl\s*Shift\s*P/.test(await helpText()), 5000), `help: ${await helpText()}`);
      await screenshot(app.driver, 'chrome-shortcuts-help');
      await app.driver.actions().sendKeys(Key.ESCAPE).perform();
      assert.ok(await waitFor(async () => (await app.driver.findElements(By.css('[role="dialog"]'))).length === 0, 5000), 'the help stayed open');

      await palette('Settings');
      await app.driver.wait(until.elementLocated(By.css('[data-tl-settings]')), 5000);
    } finally {
      await app.quit();
    }
  });

  test('a pinned file stays pinned after a restart', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const plan = writeFixture(home.root, 'plan.md', '# Plan\n');
    const first = await launch({ home, args: [plan] });
    try {
      const row = await first.driver.wait(until.elementLocated(By.css(`[data-tl-tab="${plan}"]`)), 20000);
      await first.driver.actions().move({ origin: row }).perform();
      await (await first.driver.findElement(By.css(`[data-tl-tab="${plan}"] button[aria-label="Pin plan"], [data-tl-tab="${plan}"] button[title="Pin"]`))).click();
      assert.ok(await waitFor(async () => (await first.driver.findElement(By.css(`[data-tl-tab="${plan}"]`)).getAttribute('data-tl-pinned')) === 'true', 5000), 'not pinned');
    } finally {
      await first.quit();
    }

    const second = await launch({ home, args: [plan] });
    try {
      await second.driver.wait(until.elementLocated(By.css(`[data-tl-tab="${plan}"][data-tl-pinned="true"]`)), 20000);
      assert.deepEqual(await second.invoke('is_pinned_path', { path: plan }), { ok: true, value: true });
    } finally {
      await second.quit();
    }
  });

  // Last in the file: from here on the display has a window manager.
  test('"Maximize" fills the screen and turns into "Restore", which gives the old size back', async (t) => {
    await startWindowManager();
    const home = makeHome();
    t.after(() => removeHome(home));
    const app = await launch({ home });
    const size = () => app.driver.executeScript('return { outer: [outerWidth, outerHeight], inner: [innerWidth, innerHeight], screen: [screen.width, screen.height] }');
    const label = () => app.driver.findElement(By.css('[data-tl-window-button="maximize"]')).getAttribute('aria-label');
    try {
      await app.driver.wait(until.elementLocated(By.css('[data-tl-workspace]')), 20000);
      const before = await size();
      assert.ok(before.inner[0] < before.screen[0] && before.inner[1] < before.screen[1], `the window starts as large as the screen: ${JSON.stringify(before)}`);
      assert.equal(await label(), 'Maximize');
      // What the shell reports as the window manager acts.
      await app.driver.executeScript('window.__maximized = []; window.tesselShell.listen("window-maximized", (payload) => window.__maximized.push(payload.maximized));');
      const reported = () => app.driver.executeScript('return window.__maximized');

      await (await app.driver.findElement(By.css('[data-tl-window-button="maximize"]'))).click();
      const fills = async () => {
        const now = await size();
        // The window manager may keep a pixel or two for itself at an edge.
        return now.screen.every((side, i) => now.outer[i] >= side - 2 && now.inner[i] >= side - 2);
      };
      assert.ok(await waitFor(fills, 10000), `not maximised: ${JSON.stringify(await size())}`);
      assert.ok(await waitFor(async () => (await label()) === 'Restore', 5000), `the button reads ${await label()}`);
      assert.equal((await windowState(app)).maximized, true);
      assert.deepEqual(await reported(), [true]);
      // The new size is painted a moment after the page has it.
      await new Promise((resolve) => setTimeout(resolve, 500));
      await screenshot(app.driver, 'chrome-maximized');

      await (await app.driver.findElement(By.css('[data-tl-window-button="maximize"]'))).click();
      const restored = async () => JSON.stringify((await size()).inner) === JSON.stringify(before.inner);
      assert.ok(await waitFor(restored, 10000), `not restored: ${JSON.stringify(await size())} (was ${JSON.stringify(before)})`);
      assert.ok(await waitFor(async () => (await label()) === 'Maximize', 5000), `the button reads ${await label()}`);
      assert.equal((await windowState(app)).maximized, false);
      assert.deepEqual(await reported(), [true, false]);
    } finally {
      await app.quit();
    }
  });
});
