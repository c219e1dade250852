// What end-to-end tests read of the workspace's tabs and layers, and the Ctrl chords they press.
import { By, Key } from 'selenium-webdriver';
import { waitFor } from './harness.mjs';

export const tab = (path) => By.css(`[data-tl-tab="${path}"]`);

export function activePath(app) {
  return app.driver.executeScript('return document.querySelector("[data-tl-tab][data-tl-active=\\"true\\"]")?.getAttribute("data-tl-tab") ?? null');
}

export function tabPaths(app) {
  return app.driver.executeScript('return [...document.querySelectorAll("[data-tl-tab]")].map((el) => el.getAttribute("data-tl-tab"))');
}

// The editor text of a document's layer (only the lines the editor has drawn; a Markdown file's rendered text); null without a layer.
export function layerText(app, path) {
  return app.driver.executeScript(
    'const layer = document.querySelector(`[data-tl-layer-path="${arguments[0]}"]`); return layer ? ((layer.querySelector(".cm-content") ?? layer.querySelector(\'[aria-label="Markdown Hybrid editor"]\'))?.textContent ?? "") : null;',
    path,
  );
}

// The document's layer is in front and its editor has painted lines.
export function editorShown(app, path) {
  return waitFor(async () => app.driver.executeScript(
    'const layer = document.querySelector(`[data-tl-layer-path="${arguments[0]}"][data-tl-active="true"]`); return !!layer?.querySelector(".cm-line") && getComputedStyle(layer).visibility === "visible";',
    path,
  ), 10000);
}

// Ctrl (and Shift when asked) held down around one key.
export async function pressKeys(app, key, { shift = false } = {}) {
  let actions = app.driver.actions().keyDown(Key.CONTROL);
  if (shift) actions = actions.keyDown(Key.SHIFT);
  actions = actions.sendKeys(key);
  if (shift) actions = actions.keyUp(Key.SHIFT);
  await actions.keyUp(Key.CONTROL).perform();
}
