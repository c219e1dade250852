// Where the user left things comes back: a long text file reopens at the line it was scrolled to,
// with its selection, after its tab was closed and reopened and after a restart; tabs put in
// another order by dragging them keep that order across a restart.
import assert from 'node:assert/strict';
import { after, describe, test } from 'node:test';
import { By, Key, Origin, until } from 'selenium-webdriver';
import { launch, makeHome, removeHome, screenshot, stopDisplay, waitFor, writeFixture } from './harness.mjs';
import { activePath, editorShown, pressKeys, tab, tabPaths } from './tabs.mjs';

after(() => stopDisplay());

const LINES = 10000;
const numbered = Array.from({ length: LINES }, (_, i) => `line ${i + 1} of the long file`).join('\n') + '\n';

// The first line whose box reaches into the editor's scroller, and the editor's selected text (an
// editor shows its selection in the page's once it has the focus).
function where(app, path) {
  return app.driver.executeScript(
    `const layer = document.querySelector('[data-tl-layer-path="' + arguments[0] + '"][data-tl-active="true"]');
     const scroller = layer?.querySelector('.cm-scroller');
     if (!scroller) return null;
     const content = layer.querySelector('.cm-content');
     if (document.activeElement !== content) content.focus({ preventScroll: true });
     const top = scroller.getBoundingClientRect().top;
     const first = [...layer.querySelectorAll('.cm-line')].find((line) => line.getBoundingClientRect().bottom > top + 2);
     return JSON.stringify({ top: first ? first.textContent : null, selected: document.getSelection().toString(), scrollTop: scroller.scrollTop });`,
    path,
  ).then((text) => (text === null ? null : JSON.parse(text)));
}

const lineNumber = (text) => Number(/^line (\d+) /.exec(text ?? '')?.[1] ?? NaN);

// Scrolls the editor as the wheel would, until line `n` is the first one shown.
async function scrollToLine(app, path, n) {
  for (let attempt = 0; attempt < 20; attempt += 1) {
    const now = await where(app, path);
    const shown = lineNumber(now?.top);
    if (shown === n) return;
    const lineHeight = await app.driver.executeScript(
      `return document.querySelector('[data-tl-layer-path="' + arguments[0] + '"] .cm-line').getBoundingClientRect().height;`,
      path,
    );
    const delta = Number.isFinite(shown) ? (n - shown) * lineHeight : (n - 1) * lineHeight;
    await app.driver.executeScript(
      `const s = document.querySelector('[data-tl-layer-path="' + arguments[0] + '"] .cm-scroller'); s.scrollTop += arguments[1];`,
      path,
      delta,
    );
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.fail(`could not scroll ${path} to line ${n}: ${JSON.stringify(await where(app, path))}`);
}

// The place comes back: the same first line (give or take one for rounding) and the same selection.
async function assertPlace(app, path, expected, when) {
  assert.ok(await editorShown(app, path), `${path} is not shown ${when}`);
  let now = null;
  const back = await waitFor(async () => {
    now = await where(app, path);
    return now !== null && Math.abs(lineNumber(now.top) - lineNumber(expected.top)) <= 1 && now.selected === expected.selected;
  }, 10000);
  assert.ok(back, `${when}: expected ${JSON.stringify(expected)}, found ${JSON.stringify(now)}`);
}

describe('where the user left things', () => {
  test('a text file scrolled to line 5,000 with a selection reopens there after Ctrl+W, Ctrl+Shift+T and a restart', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const long = writeFixture(home.root, 'docs/long.txt', numbered);
    const other = writeFixture(home.root, 'docs/other.txt', 'another file\n');

    const first = await launch({ home, args: [other, long] });
    let place;
    try {
      await first.waitForBridge();
      await first.driver.wait(until.elementLocated(tab(long)), 20000);
      assert.ok(await waitFor(async () => (await activePath(first)) === long, 10000), 'the long file is not in front');
      assert.ok(await editorShown(first, long), 'the long file is not shown');

      await scrollToLine(first, long, 5000);
      // Select the third line shown, as a user would: click it, go to its start, extend to its end.
      const line = await first.driver.findElement(By.xpath(`//*[@data-tl-layer-path="${long}"]//div[contains(@class,"cm-line")][normalize-space()="line 5002 of the long file"]`));
      await line.click();
      await first.driver.actions().sendKeys(Key.HOME).keyDown(Key.SHIFT).sendKeys(Key.END).keyUp(Key.SHIFT).perform();
      assert.ok(await waitFor(async () => (await where(first, long))?.selected === 'line 5002 of the long file', 5000), 'the line is not selected');
      place = await where(first, long);
      assert.equal(lineNumber(place.top), 5000);
      await screenshot(first.driver, 'places-before-close');

      await pressKeys(first, 'w');
      assert.ok(await waitFor(async () => !(await tabPaths(first)).includes(long), 5000), 'Ctrl+W did not close the tab');
      await pressKeys(first, 't', { shift: true });
      assert.ok(await waitFor(async () => (await activePath(first)) === long, 10000), 'Ctrl+Shift+T did not reopen the tab');
      await assertPlace(first, long, place, 'after reopening');
      await screenshot(first.driver, 'places-reopened');
      // The view state is written once moving and scrolling pause.
      await new Promise((resolve) => setTimeout(resolve, 1000));
    } catch (error) {
      await screenshot(first.driver, 'places-failure').catch(() => {});
      throw error;
    } finally {
      await first.quit();
    }

    const second = await launch({ home });
    try {
      await second.waitForBridge();
      assert.ok(await waitFor(async () => (await tabPaths(second)).length === 2, 20000), `tabs: ${await tabPaths(second)}`);
      assert.ok(await waitFor(async () => (await activePath(second)) === long, 10000), `active: ${await activePath(second)}`);
      await assertPlace(second, long, place, 'after a restart');
      await screenshot(second.driver, 'places-after-restart');
    } catch (error) {
      await screenshot(second.driver, 'places-failure').catch(() => {});
      throw error;
    } finally {
      await second.quit();
    }
  });

  test('a tab dragged to another place in the list moves there and keeps its place across a restart', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const [a, b, c, d] = ['alpha', 'bravo', 'charlie', 'delta'].map((name) => writeFixture(home.root, `docs/${name}.txt`, `${name}\n`));

    const first = await launch({ home, args: [a, b, c, d] });
    try {
      await first.waitForBridge();
      assert.ok(await waitFor(async () => (await tabPaths(first)).length === 4, 20000));
      assert.deepEqual(await tabPaths(first), [a, b, c, d]);

      // Press on alpha's row, move past the threshold, then over the lower half of charlie's row, and let go.
      const from = await first.driver.findElement(By.css(`[data-tl-tab="${a}"] button`));
      const onto = await first.driver.findElement(tab(c));
      const { height } = await onto.getRect();
      await first.driver
        .actions()
        .move({ origin: from })
        .press()
        .move({ origin: Origin.POINTER, x: 0, y: 12, duration: 100 })
        .move({ origin: onto, y: Math.max(1, Math.floor(height / 4)), duration: 200 })
        .release()
        .perform();
      assert.ok(await waitFor(async () => JSON.stringify(await tabPaths(first)) === JSON.stringify([b, c, a, d]), 5000), `order: ${await tabPaths(first)}`);
      // The drag is no click: the tab in front stays the one that was.
      assert.equal(await activePath(first), d);
      await screenshot(first.driver, 'places-tabs-reordered');
      await new Promise((resolve) => setTimeout(resolve, 700));
    } catch (error) {
      await screenshot(first.driver, 'places-failure').catch(() => {});
      throw error;
    } finally {
      await first.quit();
    }

    const second = await launch({ home });
    try {
      await second.waitForBridge();
      assert.ok(await waitFor(async () => (await tabPaths(second)).length === 4, 20000), `tabs: ${await tabPaths(second)}`);
      assert.deepEqual(await tabPaths(second), [b, c, a, d]);
    } finally {
      await second.quit();
    }
  });
});
