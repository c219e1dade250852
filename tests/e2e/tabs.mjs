// What end-to-end tests read of the workspace's tabs and layers, the Ctrl chords they press, and typing at a document's end.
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

// Puts the caret at the end of a shown document (a Markdown file: of its last block) and types.
export async function typeAtEnd(app, path, text) {
  if (path.endsWith('.md')) {
    // Markdown opens in the hybrid editor: the caret goes to the end of its last block.
    const last = `[data-tl-layer-path="${path}"] [aria-label="Markdown Hybrid editor"] > :last-child`;
    if (!(await waitFor(async () => app.driver.executeScript('return !!document.querySelector(arguments[0])', last), 20000))) throw new Error(`${path} is not shown`);
    await (await app.driver.findElement(By.css(last))).click();
    await app.driver.actions().sendKeys(Key.END).perform();
    await app.driver.actions().sendKeys(text).perform();
    return;
  }
  if (!(await editorShown(app, path))) throw new Error(`${path} is not shown`);
  await (await app.driver.findElement(By.css(`[data-tl-layer-path="${path}"] .cm-content`))).click();
  await pressKeys(app, Key.END);
  await app.driver.actions().sendKeys(text).perform();
}

// Ctrl (and Shift when asked) held down around one key.
export async function pressKeys(app, key, { shift = false } = {}) {
  let actions = app.driver.actions().keyDown(Key.CONTROL);
  if (shift) actions = actions.keyDown(Key.SHIFT);
  actions = actions.sendKeys(key);
  if (shift) actions = actions.keyUp(Key.SHIFT);
  await actions.keyUp(Key.CONTROL).perform();
}
