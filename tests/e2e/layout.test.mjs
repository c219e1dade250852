// The furniture of the content plane sits where it belongs in the real app: the encoding banner
// above the document, never over its first or last lines, and the reading-size overlay at the top
// right of the content plane, not over the title bar.
import assert from 'node:assert/strict';
import { after, describe, test } from 'node:test';
import { until } from 'selenium-webdriver';
import { launch, makeHome, removeHome, screenshot, stopDisplay, waitFor, writeFixture } from './harness.mjs';
import { editorShown, tab } from './tabs.mjs';

after(() => stopDisplay());

const rect = (app, selector) =>
  app.driver.executeScript(
    'const r = document.querySelector(arguments[0])?.getBoundingClientRect(); return r ? JSON.stringify({ top: r.top, bottom: r.bottom, left: r.left, right: r.right }) : null;',
    selector,
  ).then((text) => (text ? JSON.parse(text) : null));

describe('the content plane', () => {
  test('an encoding banner sits above the document; its first and last lines stay in view', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const lines = Array.from({ length: 300 }, (_, i) => `caf\u00e9 ligne ${i + 1}`).join('\n') + '\n';
    const latin = writeFixture(home.root, 'docs/latin.txt', Buffer.from(lines, 'latin1'));
    const app = await launch({ home, args: [latin] });
    try {
      await app.waitForBridge();
      await app.driver.wait(until.elementLocated(tab(latin)), 20000);
      assert.ok(await editorShown(app, latin), 'the file is not shown');
      const layer = `[data-tl-layer-path="${latin}"]`;
      const banner = await rect(app, `${layer} [data-tl-encoding-banner]`);
      assert.ok(banner, 'no encoding banner');
      const firstLine = await rect(app, `${layer} .cm-line`);
      assert.ok(firstLine.top >= banner.bottom - 0.5, `the banner covers the first line: ${JSON.stringify({ banner, firstLine })}`);

      // Scrolled to its end, the document's last line is inside the layer, not pushed below it by the banner.
      await app.driver.executeScript('document.querySelector(arguments[0] + " .cm-scroller").scrollTop = 1e9;', layer);
      let last = null;
      const shown = await waitFor(async () => {
        last = await app.driver.executeScript(
          `const lines = [...document.querySelectorAll(arguments[0] + ' .cm-line')];
           const line = lines.find((l) => l.textContent === 'café ligne 300');
           const box = document.querySelector(arguments[0]).getBoundingClientRect();
           return line ? JSON.stringify({ bottom: line.getBoundingClientRect().bottom, layerBottom: box.bottom }) : null;`,
          layer,
        );
        return last !== null && JSON.parse(last).bottom <= JSON.parse(last).layerBottom + 0.5;
      }, 5000);
      assert.ok(shown, `the last line is cut off: ${last}`);
      await screenshot(app.driver, 'layout-encoding-banner');
    } finally {
      await app.quit();
    }
  });

  test('Ctrl+wheel over a text document shows the new reading size at the top right of the content plane', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const notes = writeFixture(home.root, 'docs/notes.txt', 'Some notes to read.\n');
    const app = await launch({ home, args: [notes] });
    try {
      await app.waitForBridge();
      await app.driver.wait(until.elementLocated(tab(notes)), 20000);
      assert.ok(await editorShown(app, notes), 'the file is not shown');
      // WebKitWebDriver drops Ctrl on wheel actions: the page gets the event the wheel would send.
      await app.driver.executeScript(
        `const line = document.querySelector('[data-tl-layer-path="' + arguments[0] + '"] .cm-line');
         const box = line.getBoundingClientRect();
         line.dispatchEvent(new WheelEvent('wheel', { deltaY: -100, ctrlKey: true, bubbles: true, cancelable: true, clientX: box.left + 5, clientY: box.top + 5 }));`,
        notes,
      );
      let overlay = null;
      assert.ok(await waitFor(async () => (overlay = await rect(app, '[data-tl-zoom-overlay]')) !== null, 3000), 'no size overlay');
      const text = await app.driver.executeScript('return document.querySelector("[data-tl-zoom-overlay]").textContent');
      assert.equal(text, '106%');
      const plane = await rect(app, '[data-tl-content-plane]');
      assert.ok(overlay.top >= plane.top && overlay.right <= plane.right && overlay.right > plane.right - 40, `overlay ${JSON.stringify(overlay)} is not at the top right of ${JSON.stringify(plane)}`);
      assert.equal(
        await app.driver.executeScript('return !!document.querySelector("[data-tl-zoom-overlay]").closest("[data-tl-content-plane]")'),
        true,
        'the overlay is not part of the content plane',
      );
      await screenshot(app.driver, 'layout-zoom-overlay');
    } finally {
      await app.quit();
    }
  });
});
