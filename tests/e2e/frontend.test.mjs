// The front end's base layer in the real app: a stored dark theme from the very first frame,
// settings restored from the backend copy when the webview's storage is gone, and a diagnostics
// bundle, copied from the settings dialog, that carries the front end's own events.
import assert from 'node:assert/strict';
import { existsSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { after, describe, test } from 'node:test';
import { By, until } from 'selenium-webdriver';
import { launch, makeHome, pngPixel, removeHome, screenshot, stopDisplay, waitFor } from './harness.mjs';

after(() => stopDisplay());

const NIGHT_INK = [0x11, 0x17, 0x22];
const PAPER_INK = [0xf7, 0xf3, 0xec];

async function openSettings(app, section) {
  const button = await app.driver.wait(until.elementLocated(By.css('button[aria-label="Settings"]')), 15000);
  await button.click();
  const nav = await app.driver.wait(until.elementLocated(By.css(`[data-tl-settings-nav="${section}"]`)), 5000);
  await nav.click();
  await app.driver.wait(until.elementLocated(By.css(`[data-tl-settings-section="${section}"]`)), 5000);
}

async function documentTheme(app) {
  return app.driver.executeScript('return document.documentElement.dataset.theme');
}

async function storedSettings(app) {
  const answer = await app.invoke('settings_get', { key: 'tl.settings.v1' });
  return answer.ok && answer.value ? JSON.parse(answer.value) : null;
}

function near(actual, expected) {
  return actual.every((value, i) => Math.abs(value - expected[i]) <= 6);
}

describe('front-end foundation', () => {
  test('a dark theme chosen in settings is in place from the first frame of the next start, and comes back from the backend copy', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));

    const first = await launch({ home });
    try {
      await openSettings(first, 'theme');
      await (await first.driver.findElement(By.css('select[data-tl-theme-preset] option[value="tessel-night"]'))).click();
      assert.ok(await waitFor(async () => (await documentTheme(first)) === 'dark', 5000), 'the theme did not switch to dark');
      // The backend copy is written shortly after the change.
      assert.ok(await waitFor(async () => (await storedSettings(first))?.themeId === 'tessel-night', 5000), 'no backend copy');
      await screenshot(first.driver, 'settings-theme-night');
    } finally {
      await first.quit();
    }

    const frame = join(home.root, 'first-frame.png');
    const second = await launch({ home, env: { TESSEL_E2E_FIRST_FRAME: frame } });
    try {
      assert.ok(await waitFor(() => existsSync(frame), 15000), 'the first frame was not captured');
      const centre = pngPixel(frame, 300, 300);
      assert.ok(near(centre, NIGHT_INK), `the first frame is not the night ink: ${centre}`);
      assert.ok(!near(centre, PAPER_INK));
      assert.equal(await documentTheme(second), 'dark');
      await screenshot(second.driver, 'start-night');
    } finally {
      await second.quit();
    }

    // The webview's storage is lost (a reset, a new profile); the database keeps the settings.
    rmSync(join(home.dataDir, 'webkit'), { recursive: true, force: true });
    const third = await launch({ home });
    try {
      assert.ok(await waitFor(async () => (await documentTheme(third)) === 'dark', 10000), 'the backend copy was not applied');
      const local = await third.driver.executeScript('return window.localStorage.getItem("tl.settings.v1")');
      assert.equal(JSON.parse(local).themeId, 'tessel-night');
    } finally {
      await third.quit();
    }
  });

  test('the diagnostics bundle copied from the settings dialog holds the front end\'s events', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const app = await launch({ home });
    try {
      await openSettings(app, 'diagnostics');
      const copy = await app.driver.findElement(By.xpath('//button[normalize-space()="Copy log"]'));
      await copy.click();
      await app.driver.wait(until.elementLocated(By.xpath('//button[normalize-space()="Copied ✓"]')), 10000);
      await screenshot(app.driver, 'settings-diagnostics');

      const clipboard = await app.invoke('read_clipboard_content');
      assert.equal(clipboard.ok, true, JSON.stringify(clipboard));
      assert.equal(clipboard.value.kind, 'text');
      const bundle = JSON.parse(clipboard.value.text);
      const events = bundle.sources.flatMap((source) => source.events);
      const renderer = events.filter((event) => String(event.event).startsWith('renderer_'));
      assert.ok(renderer.length > 0, `no front-end event in the bundle: ${clipboard.value.text.slice(0, 500)}`);
      assert.ok(renderer.every((event) => event.surface === 'renderer'));
    } finally {
      await app.quit();
    }
  });
});
