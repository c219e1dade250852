// Every key of the shortcuts help, pressed in the real app, does what the help says. One window
// goes through the whole table in order; each row names its keys, readies the state it needs and
// checks what the user would see.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { after, describe, test } from 'node:test';
import { By, Key, until } from 'selenium-webdriver';
import { ensureDisplay, launch, makeHome, onFresh, removeHome, screenshot, stopDisplay, waitFor, writeFixture } from './harness.mjs';
import { activePath, editorShown, tabPaths } from './tabs.mjs';

after(() => stopDisplay());

const KEY_NAMES = { Ctrl: Key.CONTROL, Shift: Key.SHIFT, Alt: Key.ALT, Tab: Key.TAB, Esc: Key.ESCAPE, F3: Key.F3, F12: Key.F12 };

// Presses a combination written as in the help ("Ctrl Shift Tab"): modifiers held around the last key.
async function press(app, combination) {
  const parts = combination.split(' ');
  const last = parts.pop();
  const modifiers = parts.map((name) => KEY_NAMES[name]);
  let actions = app.driver.actions();
  for (const key of modifiers) actions = actions.keyDown(key);
  actions = actions.sendKeys(KEY_NAMES[last] ?? last.toLowerCase());
  for (const key of modifiers.reverse()) actions = actions.keyUp(key);
  await actions.perform();
}

const script = (app, body, ...args) => app.driver.executeScript(body, ...args);
const sidebarState = (app) => script(app, 'return document.querySelector("[data-tl-sidebar]")?.getAttribute("data-tl-sidebar") ?? "none"');
// Asked in the page: an element leaving (a dialog fading out) can't go stale between finding and answering.
const present = (app, css) => script(app, 'return document.querySelector(arguments[0]) !== null', css);
const settings = async (app) => JSON.parse((await script(app, 'return localStorage.getItem("tl.settings.v1")')) ?? '{}');
const docSize = (app) => script(app, 'return getComputedStyle(document.documentElement).getPropertyValue("--doc-size").trim()');
const findCounter = (app) => script(app, 'return document.querySelector("[data-tl-find-counter]")?.textContent?.trim() ?? ""');

// Keys that only count outside a text field are pressed with focus on the active tab's button.
const focusTab = (app) => script(app, 'document.querySelector("[data-tl-tab][data-tl-active=\\"true\\"] button")?.focus()');

// The active document's editor is painted and has the caret at its end.
async function focusEditorEnd(app, path) {
  const selector = `[data-tl-layer-path="${path}"][data-tl-active="true"] .cm-content`;
  assert.ok(await waitFor(async () => present(app, selector), 10000), `${path} has no editor`);
  await onFresh(app.driver, By.css(selector), (element) => element.click());
  await press(app, `Ctrl ${Key.END}`);
}

function xdotool(display, ...args) {
  const run = spawnSync('xdotool', args, { env: { ...process.env, DISPLAY: display }, encoding: 'utf8' });
  assert.equal(run.status, 0, `xdotool ${args.join(' ')}: ${run.stderr}`);
}

describe('keyboard shortcuts', () => {
  test('each key of the shortcuts help runs its command', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const alpha = writeFixture(home.root, 'docs/alpha.txt', 'one needle, two needle, three needle\n');
    const beta = writeFixture(home.root, 'docs/beta.md', '# Beta\n');
    const page = writeFixture(home.root, 'docs/page.html', '<!doctype html><title>Page</title><p>Page</p>\n');
    const chosen = writeFixture(home.root, 'docs/chosen.txt', 'picked in the open dialog\n');
    mkdirSync(join(home.root, 'out'), { recursive: true });
    const saveTarget = join(home.root, 'out', 'saved-as.txt');
    const printed = join(home.root, 'out', 'printed.pdf');
    const display = await ensureDisplay();

    const app = await launch({
      home,
      args: [alpha, beta, page],
      env: { TESSEL_E2E_OPEN_PATH: chosen, TESSEL_E2E_SAVE_PATH: saveTarget, TESSEL_E2E_PRINT_PATH: printed },
    });
    // Events the shell raises for panes that this check listens for itself.
    let wrapBefore = null;
    let pageHeight = 0;
    const heard = () => script(app, 'return window.__heard ?? []');

    const rows = [
      { keys: 'Ctrl 1', check: async () => (await activePath(app)) === alpha },
      { keys: 'Ctrl 9', check: async () => (await activePath(app)) === page },
      // From the last tab, the next one is the first: tab order, wrapping.
      { keys: 'Ctrl Tab', check: async () => (await activePath(app)) === alpha },
      { keys: 'Ctrl Shift Tab', check: async () => (await activePath(app)) === page },
      {
        keys: 'Ctrl E',
        // Find opens once the document's pane is up and searchable, as a user would see it.
        before: async () => {
          await press(app, 'Ctrl 1');
          assert.ok(await editorShown(app, alpha), 'alpha is not shown');
        },
        check: async () => (await sidebarState(app)) === 'rail',
      },
      { keys: 'Ctrl E', check: async () => (await sidebarState(app)) === 'expanded' },
      { keys: 'Ctrl F', check: () => present(app, '[data-tl-find-bar]') },
      {
        keys: 'F3',
        before: async () => {
          await script(app, 'document.querySelector("[data-tl-find-query]")?.focus()');
          await app.driver.actions().sendKeys('needle').perform();
          assert.ok(await waitFor(async () => /^1\s*\/\s*3$/.test(await findCounter(app)), 5000), `counter: ${await findCounter(app)}`);
        },
        check: async () => /^2\s*\/\s*3$/.test(await findCounter(app)),
      },
      { keys: 'Shift F3', check: async () => /^1\s*\/\s*3$/.test(await findCounter(app)) },
      { keys: 'Esc', check: async () => !(await present(app, '[data-tl-find-bar]')) },
      { keys: 'Ctrl H', before: () => focusTab(app), check: () => present(app, '[data-tl-find-replace-row]') },
      {
        keys: 'Alt Z',
        before: async () => {
          await press(app, 'Esc');
          await focusTab(app);
          wrapBefore = (await settings(app)).wordWrap ?? true;
        },
        check: async () => (await settings(app)).wordWrap === !wrapBefore,
      },
      {
        // WebDriver's wheel carries no modifiers here: the pointer and the wheel come from the display itself.
        keys: 'Ctrl Scroll',
        press: async () => {
          const [x, y] = await script(app, `const r = document.querySelector('[data-tl-layer-path="${alpha}"] .cm-content').getBoundingClientRect();
            return [Math.round(screenX + r.left + 30), Math.round(screenY + r.top + 10)]`);
          xdotool(display, 'mousemove', String(x), String(y));
          xdotool(display, 'keydown', 'ctrl', 'click', '4', 'keyup', 'ctrl');
        },
        check: async () => Number.parseInt(await docSize(app), 10) > 16,
      },
      { keys: 'Ctrl 0', check: async () => (await docSize(app)) === '16px' },
      { keys: 'Ctrl Shift F', check: async () => (await sidebarState(app)) === 'none' && !(await present(app, '[data-tl-title-bar]')) },
      { keys: 'Ctrl Shift F', check: async () => (await sidebarState(app)) === 'expanded' && (await present(app, '[data-tl-title-bar]')) },
      { keys: 'Ctrl Shift P', check: () => present(app, '[data-tl-palette]') },
      { keys: 'Esc', check: async () => !(await present(app, '[data-tl-palette]')) },
      { keys: '?', before: () => focusTab(app), check: () => present(app, '[data-tl-dialog="shortcuts"]') },
      { keys: 'Esc', check: async () => !(await present(app, '[data-tl-dialog="shortcuts"]')) },
      {
        keys: 'Ctrl S',
        before: async () => {
          await focusEditorEnd(app, alpha);
          await app.driver.actions().sendKeys('four needle').perform();
        },
        check: () => readFileSync(alpha, 'utf8') === 'one needle, two needle, three needle\nfour needle',
      },
      {
        keys: 'Ctrl N',
        check: async () => /^untitled:\d+$/.test((await activePath(app)) ?? ''),
      },
      {
        keys: 'Ctrl Shift S',
        before: async () => {
          await focusEditorEnd(app, await activePath(app));
          await app.driver.actions().sendKeys('from a draft').perform();
        },
        check: async () => existsSync(saveTarget) && readFileSync(saveTarget, 'utf8') === 'from a draft' && (await activePath(app)) === saveTarget,
      },
      { keys: 'Ctrl W', before: () => focusTab(app), check: async () => !(await tabPaths(app)).includes(saveTarget) },
      { keys: 'Ctrl Shift T', check: async () => (await activePath(app)) === saveTarget },
      { keys: 'Ctrl O', check: async () => (await activePath(app)) === chosen },
      { keys: 'Ctrl P', check: () => existsSync(printed) && statSync(printed).size > 0 },
      {
        keys: 'F12',
        before: async () => {
          await press(app, 'Ctrl 3');
          assert.ok(await waitFor(async () => (await activePath(app)) === page, 5000));
          await script(app, 'window.__heard = []; window.addEventListener("tessel:html-toggle-source", () => window.__heard.push("html-toggle-source"));');
        },
        check: async () => (await heard()).includes('html-toggle-source'),
      },
      {
        // The inspector docks under the page: the page gets shorter.
        keys: 'Ctrl Alt I',
        before: async () => {
          await press(app, 'Ctrl 1');
          pageHeight = await script(app, 'return innerHeight');
        },
        check: async () => (await script(app, 'return innerHeight')) < pageHeight,
      },
    ];

    try {
      await app.driver.wait(until.elementLocated(By.css(`[data-tl-tab="${page}"]`)), 20000);
      assert.ok(await waitFor(async () => (await tabPaths(app)).length === 3, 10000), 'the three documents did not open');
      assert.ok(await waitFor(async () => (await activePath(app)) === page, 10000), 'the last document is not active');
      for (const [index, row] of rows.entries()) {
        await row.before?.();
        await (row.press ? row.press() : press(app, row.keys));
        const ok = await waitFor(row.check, 10000);
        if (!ok) await screenshot(app.driver, `shortcuts-failure-${index}`);
        assert.ok(ok, `${row.keys} (row ${index + 1}) had no effect`);
      }
    } finally {
      await app.quit();
    }
  });
});
