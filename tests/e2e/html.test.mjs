// HTML documents in the real app: a small site of three pages (a style sheet, an image, a script
// and a page in a subfolder) browsed inside the pane. The interactive view runs the page's script;
// a link to "other.html#part" navigates and scrolls, Back returns to the earlier offset; Ctrl-click
// on a PDF link opens a background tab; a missing page raises the prompt; a colour edited in the
// source drawer shows without the page losing its script's state; "View source" finds the text
// right-clicked; find, printing, and the Safe view showing the page without running it.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, cpSync, existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, describe, test } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { ensureDisplay, launch, makeHome, removeHome, repoRoot, stopDisplay, waitFor } from './harness.mjs';
import { activePath, pressKeys, tabPaths } from './tabs.mjs';

after(() => stopDisplay());

const ACTIVE = '[data-tl-layer][data-tl-active="true"]';

/**
 * A picture of the whole screen under tests/e2e/output/ for a person to look at. WebDriver's own
 * screenshots draw a frame's page as it was first painted, and nothing laid over it.
 */
async function screen(name) {
  await new Promise((done) => setTimeout(done, 300));
  const dir = join(repoRoot, 'tests', 'e2e', 'output');
  mkdirSync(dir, { recursive: true });
  spawnSync('import', ['-window', 'root', '-crop', '1100x750+0+0', join(dir, `${name}.png`)], { env: { ...process.env, DISPLAY: await ensureDisplay() } });
}
const frameSelector = (view) => `${ACTIVE} iframe[data-tl-html-frame="${view}"]`;

/** Runs `fn(driver)` inside the active pane's frame of `view`, then comes back to the app. */
async function inFrame(app, view, fn) {
  const frame = await app.driver.findElement(By.css(frameSelector(view)));
  await app.driver.switchTo().frame(frame);
  try {
    return await fn(app.driver);
  } finally {
    await app.driver.switchTo().defaultContent();
  }
}

/** Waits until `script` (run in the frame) answers something truthy; answers its last value. */
async function frameWait(app, view, script, what, timeoutMs = 15000) {
  let last;
  const met = await waitFor(async () => {
    try {
      last = await inFrame(app, view, (driver) => driver.executeScript(script));
    } catch (error) {
      // The frame may be between documents, or the page not yet what the script expects.
      if (['NoSuchElementError', 'NoSuchFrameError', 'StaleElementReferenceError', 'JavascriptError'].includes(error.name)) return false;
      throw error;
    }
    return Boolean(last);
  }, timeoutMs, 100);
  assert.ok(met, `${what}: ${JSON.stringify(last)}`);
  return last;
}

/** Clicks the element with `id` in the frame, brought to the middle of the frame first. */
async function clickIn(driver, id, { ctrl = false } = {}) {
  const element = await driver.findElement(By.id(id));
  // Once the page has stopped scrolling for a few frames (it may still be putting a place back).
  await driver.executeAsyncScript(
    `const [element, done] = arguments;
     let last = -1, still = 0, frames = 0;
     const step = () => {
       still = window.scrollY === last ? still + 1 : 0;
       last = window.scrollY;
       frames += 1;
       if (still < 6 && frames < 300) return requestAnimationFrame(step);
       element.scrollIntoView({ block: 'center' });
       done();
     };
     requestAnimationFrame(step);`,
    element,
  );
  let actions = driver.actions();
  if (ctrl) actions = actions.keyDown(Key.CONTROL);
  actions = actions.click(element);
  if (ctrl) actions = actions.keyUp(Key.CONTROL);
  await actions.perform();
}

/** Keys go to the app again, not to the frame last clicked in. */
const focusApp = (app) => app.driver.executeScript(`document.querySelector('${ACTIVE} [data-tl-address]').focus()`);

/** Flips the title bar's scripts switch and waits for the pane to show the other view. */
async function switchView(app) {
  const view = () => app.driver.executeScript(`return document.querySelector('${ACTIVE} [data-tl-html-document]')?.getAttribute('data-tl-html-view') ?? null`);
  const before = await view();
  // Its knob slides under the pointer: WebDriver may call the click intercepted, and it is tried again.
  const flipped = await waitFor(async () => {
    if ((await view()) !== before) return true;
    await app.driver.findElement(By.css('[data-tl-view-switch="html"] button[role="switch"]')).click().catch(() => {});
    return waitFor(async () => (await view()) !== before, 1000);
  }, 10000);
  assert.ok(flipped, `the view did not switch from ${before}`);
}

const pagePath = (app) => app.driver.executeScript(`return document.querySelector('${ACTIVE} [data-tl-html-document]')?.getAttribute('data-tl-html-page') ?? null`);
const address = (app) => app.driver.executeScript(`return document.querySelector('${ACTIVE} [data-tl-address]')?.textContent ?? null`);
const toolbar = (app, name) => app.driver.findElement(By.css(`${ACTIVE} [data-tl-html-tool="${name}"]`));

function copySite(home) {
  const site = join(home.root, 'site');
  cpSync(join(repoRoot, 'tests', 'fixtures', 'html-site'), site, { recursive: true });
  copyFileSync(join(repoRoot, 'tests', 'fixtures', 'pdf', 'jpx.pdf'), join(site, 'notes.pdf'));
  return site;
}

describe('HTML documents', () => {
  test('a small site browses, edits live and prints inside the pane', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const site = copySite(home);
    const index = join(site, 'index.html');
    const printed = join(home.root, 'printed.pdf');
    const app = await launch({ home, args: [index], env: { TESSEL_E2E_PRINT_PATH: printed } });
    try {
      // The interactive view runs the page's script, with the style sheet, the image and the missing image in place.
      const shown = await frameWait(
        app,
        'interactive',
        `const logo = document.getElementById('logo');
         if (document.body.dataset.ran !== 'yes' || !logo.complete || logo.naturalWidth === 0) return null;
         return JSON.stringify({
           logo: logo.getAttribute('src').slice(0, 22),
           lost: document.getElementById('lost').getAttribute('data-tl-missing-src'),
           lead: getComputedStyle(document.querySelector('.lead')).color,
           title: getComputedStyle(document.querySelector('h1')).color,
           background: getComputedStyle(document.body).backgroundImage.slice(0, 20),
         });`,
        'the page did not run its script with its assets',
      );
      assert.deepEqual(JSON.parse(shown), {
        logo: 'data:image/png;base64,',
        lost: 'img/missing.png',
        lead: 'rgb(20, 90, 160)',
        title: 'rgb(180, 40, 40)',
        background: 'url("data:image/png;',
      });
      assert.equal(await pagePath(app), index);
      await screen('html-site');

      // A link to another page's part: the page changes inside the pane and shows the part; Back returns to the offset left.
      await inFrame(app, 'interactive', (driver) => driver.executeScript('window.scrollTo(0, 250)'));
      await frameWait(app, 'interactive', 'return Math.round(window.scrollY) === 250', 'the first page did not scroll');
      await inFrame(app, 'interactive', async (driver) => driver.findElement(By.id('to-part')).click());
      assert.ok(await waitFor(async () => (await pagePath(app)) === join(site, 'other.html'), 10000), 'the other page did not open in the pane');
      await frameWait(app, 'interactive', `const part = document.getElementById('part'); return part && window.scrollY > 1000 && Math.abs(part.getBoundingClientRect().top) < 40`, 'the other page did not show its part');
      assert.deepEqual(await tabPaths(app), [index]);
      await (await toolbar(app, 'back')).click();
      assert.ok(await waitFor(async () => (await pagePath(app)) === index, 10000), 'Back did not return to the first page');
      await frameWait(app, 'interactive', `return document.body.dataset.ran === 'yes' && Math.round(window.scrollY) === 250`, 'Back did not return to the earlier offset');

      // Ctrl-click on a PDF link opens it in a background tab.
      await inFrame(app, 'interactive', (driver) => clickIn(driver, 'to-pdf', { ctrl: true }));
      assert.ok(await waitFor(async () => (await tabPaths(app)).includes(join(site, 'notes.pdf')), 10000), 'the PDF did not open as a tab');
      assert.equal(await activePath(app), index);

      // A page in a folder reaches the site's style sheet and image through "..".
      await inFrame(app, 'interactive', (driver) => clickIn(driver, 'to-sub'));
      assert.ok(await waitFor(async () => (await pagePath(app)) === join(site, 'sub', 'page.html'), 10000), 'the nested page did not open');
      await frameWait(app, 'interactive', `const logo = document.getElementById('nested-logo'); return logo && logo.complete && logo.naturalWidth > 0 && getComputedStyle(document.body).backgroundImage.startsWith('url("data:')`, 'the nested page misses its assets');
      await (await toolbar(app, 'back')).click();
      assert.ok(await waitFor(async () => (await pagePath(app)) === index, 10000), 'Back did not leave the nested page');

      // A link to a page that is not there raises the prompt.
      await frameWait(app, 'interactive', `return document.body.dataset.ran === 'yes'`, 'the first page did not come back');
      await inFrame(app, 'interactive', (driver) => clickIn(driver, 'to-gone'));
      const prompt = await app.driver.wait(async () => (await app.driver.findElements(By.css(`${ACTIVE} [data-tl-blocked-link]`)))[0], 10000);
      await screen('html-blocked-link');
      const promptText = await app.driver.executeScript('return arguments[0].textContent', prompt);
      assert.match(promptText, /Linked file not found/);
      assert.match(promptText, /Tessel could not resolve that linked local file inside this site folder\. Locate it manually, copy the link, or dismiss this prompt\./);
      assert.match(promptText, /gone\.html/);
      await (await prompt.findElement(By.xpath('.//button[text()="Dismiss"]'))).click();
      assert.ok(await waitFor(async () => (await app.driver.findElements(By.css(`${ACTIVE} [data-tl-blocked-link]`))).length === 0, 5000), 'the prompt stayed');

      // Find runs inside the page.
      await app.driver.executeScript('document.activeElement?.blur()');
      await pressKeys(app, 'f');
      const field = await app.driver.wait(async () => (await app.driver.findElements(By.css('[data-tl-find-bar] input')))[0], 5000);
      await field.sendKeys('page');
      await frameWait(app, 'interactive', `return document.querySelectorAll('span.__tl_find').length >= 3 && document.querySelectorAll('span.__tl_find_active').length === 1`, 'find did not mark the matches in the page');
      await (await app.driver.findElement(By.css('[data-tl-find-bar] [data-tl-find-close]'))).click();
      await frameWait(app, 'interactive', `return document.querySelectorAll('span.__tl_find').length === 0`, 'closing find left marks');

      // Printing prints the whole page, not the frame's box.
      await focusApp(app);
      await pressKeys(app, 'p');
      assert.ok(await waitFor(() => existsSync(printed) && statSync(printed).size > 0, 20000), 'nothing was printed');
      const text = spawnSync('pdftotext', ['-layout', printed, '-'], { encoding: 'utf8' }).stdout.replace(/\s+/g, ' ');
      assert.match(text, /Field notes/);
      assert.match(text, /End of the first page\./);

      // The source drawer: a colour edited in a style shows at once, without a reload (the count survives).
      await inFrame(app, 'interactive', async (driver) => {
        await driver.executeScript('window.__kept = true');
        await clickIn(driver, 'bump');
        await clickIn(driver, 'bump');
      });
      await (await toolbar(app, 'source')).click();
      const line = await app.driver.wait(async () => {
        for (const candidate of await app.driver.findElements(By.css(`${ACTIVE} [data-tl-html-source] .cm-line`))) {
          if ((await candidate.getText()).includes('rgb(180, 40, 40)')) return candidate;
        }
        return null;
      }, 10000);
      await line.click();
      await app.driver.actions().sendKeys(Key.HOME).keyDown(Key.SHIFT).sendKeys(Key.END).keyUp(Key.SHIFT).sendKeys('    h1 { color: rgb(10, 120, 60); }').perform();
      await frameWait(
        app,
        'interactive',
        `return getComputedStyle(document.querySelector('h1')).color === 'rgb(10, 120, 60)' && window.__kept === true && document.getElementById('count').textContent === '2'`,
        'the colour did not change in place',
      );
      assert.match(await address(app), / \*$/);
      await screen('html-source-drawer');

      // "View source" on a right-clicked paragraph selects its text in the source.
      await inFrame(app, 'interactive', async (driver) => driver.actions().contextClick(await driver.findElement(By.css('.lead'))).perform());
      const menuItems = () => app.driver.executeScript('return [...document.querySelectorAll(\'[data-tl-popup="html-context"] [role="menuitem"]\')].map((item) => item.textContent)');
      assert.ok(await waitFor(async () => (await menuItems()).length > 0, 10000), 'no menu over the page');
      assert.deepEqual(await menuItems(), ['Copy', 'View source', 'Open DevTools']);
      const viewSource = await app.driver.findElement(By.xpath('//*[@data-tl-popup="html-context"]//*[@role="menuitem"][normalize-space()="View source"]'));
      await screen('html-context-menu');
      await viewSource.click();
      assert.ok(
        await waitFor(async () => (await app.driver.executeScript('return document.getSelection()?.toString() ?? ""')) === 'A small site of three pages, with a style sheet, an image and a script.', 10000),
        `the paragraph was not selected in the source: ${await app.driver.executeScript('return document.getSelection()?.toString()')}`,
      );

      // Saving the page writes the edit.
      await (await toolbar(app, 'save')).click();
      assert.ok(await waitFor(() => readFileSync(index, 'utf8').includes('rgb(10, 120, 60)'), 10000), 'the page was not saved');
      assert.ok(await waitFor(async () => !(await address(app)).endsWith(' *'), 5000), 'the page still shows as edited');

      // F12 closes the drawer; the Safe view shows the page without running it.
      await focusApp(app);
      await app.driver.actions().sendKeys(Key.F12).perform();
      assert.ok(await waitFor(async () => (await app.driver.findElements(By.css(`${ACTIVE} [data-tl-html-source]`))).length === 0, 5000), 'F12 did not close the drawer');
      await switchView(app);
      const safe = await frameWait(
        app,
        'safe',
        `const logo = document.getElementById('logo');
         if (!logo || !logo.complete || logo.naturalWidth === 0) return null;
         return JSON.stringify({
           ran: document.body.dataset.ran ?? null,
           scripts: [...document.scripts].map((s) => s.hasAttribute('data-tl-link-bridge') ? 'bridge' : s.outerHTML.slice(0, 40)),
           lead: getComputedStyle(document.querySelector('.lead')).color,
         });`,
        'the Safe view did not show the page',
      );
      assert.deepEqual(JSON.parse(safe), { ran: null, scripts: ['bridge'], lead: 'rgb(20, 90, 160)' });
      await screen('html-safe');

      // A dark theme reaches the Safe page in place, without a new build.
      const themeOf = () => app.driver.executeScript(`return document.querySelector('${frameSelector('safe')}').getAttribute('data-tessel-theme')`);
      const before = await themeOf();
      const style = await inFrame(app, 'safe', (driver) => driver.executeScript('document.body.dataset.kept = "yes"; return document.querySelector("style[data-tl-theme-style]").textContent'));
      await (await app.driver.findElement(By.css('button[aria-label="Appearance"]'))).click();
      await (await app.driver.wait(async () => (await app.driver.findElements(By.css('[data-tl-appearance] button[aria-label="Tessel Night"]')))[0], 5000)).click();
      assert.ok(await waitFor(async () => (await themeOf()) !== before, 5000), 'the Safe frame did not hear of the theme');
      await frameWait(app, 'safe', `return document.body.dataset.kept === 'yes' && document.querySelector('style[data-tl-theme-style]').textContent !== ${JSON.stringify(style)}`, 'the theme style was not rewritten in place');
      await app.driver.actions().sendKeys(Key.ESCAPE).perform();
      await switchView(app);
      await frameWait(app, 'interactive', `return document.body.dataset.ran === 'yes'`, 'the interactive view did not come back');
      await (await toolbar(app, 'source')).click();
      assert.ok(await waitFor(async () => (await app.driver.findElements(By.css(`${ACTIVE} [data-tl-html-source] .cm-line`))).length > 0, 10000), 'the drawer did not open');
      await screen('html-dark');

      // Picking an element in the preview selects its text in the source: the heading, not the title.
      await (await toolbar(app, 'inspect')).click();
      await frameWait(app, 'interactive', `return document.documentElement.style.cursor === 'crosshair'`, 'the page did not enter pick mode');
      await inFrame(app, 'interactive', (driver) => clickIn(driver, 'title'));
      assert.ok(
        await waitFor(() => app.driver.executeScript(`const selection = document.getSelection(); return selection.toString() === 'Field notes' && selection.anchorNode.parentElement.closest('.cm-line').textContent.includes('<h1 id="title">')`), 10000),
        'the heading was not selected in the source',
      );
      assert.equal(await inFrame(app, 'interactive', (driver) => driver.executeScript('return document.documentElement.style.cursor')), '');

      // A page of the site is edited in its own buffer: live in the preview, marked, and discarded.
      const nested = join(site, 'sub', 'page.html');
      const nestedText = readFileSync(nested, 'utf8');
      await inFrame(app, 'interactive', (driver) => clickIn(driver, 'to-sub'));
      assert.ok(await waitFor(async () => (await pagePath(app)) === nested, 10000), 'the nested page did not open');
      const heading = await app.driver.wait(async () => {
        for (const candidate of await app.driver.findElements(By.css(`${ACTIVE} [data-tl-html-source] .cm-line`))) {
          if ((await candidate.getText()).includes('<h1>Nested page</h1>')) return candidate;
        }
        return null;
      }, 10000);
      await heading.click();
      // Put in as the input of the editor: WebDriver's typing here at times loses the Shift of "<" and capitals.
      await app.driver.actions().sendKeys(Key.HOME).keyDown(Key.SHIFT).sendKeys(Key.END).keyUp(Key.SHIFT).perform();
      await app.driver.executeScript('document.execCommand("insertText", false, arguments[0])', '<h1>Nested, edited</h1>');
      await frameWait(app, 'interactive', `return document.querySelector('h1').textContent === 'Nested, edited'`, 'the page edit did not show');
      assert.ok(await waitFor(async () => (await address(app)).endsWith(' *'), 5000), 'the edited page is not marked');
      await (await toolbar(app, 'discard')).click();
      await frameWait(app, 'interactive', `return document.querySelector('h1').textContent === 'Nested page'`, 'discarding did not bring the page back');
      assert.ok(await waitFor(async () => !(await address(app)).endsWith(' *'), 5000), 'the discarded page is still marked');
      assert.equal(readFileSync(nested, 'utf8'), nestedText);

      // A change on disk shows by itself; F5 makes the page anew.
      writeFileSync(nested, nestedText.replace('<h1>Nested page</h1>', '<h1>Changed on disk</h1>'));
      await frameWait(app, 'interactive', `return document.querySelector('h1').textContent === 'Changed on disk'`, 'the change on disk did not show');
      await inFrame(app, 'interactive', (driver) => driver.executeScript('window.__before = true'));
      await focusApp(app);
      await app.driver.actions().sendKeys(Key.F5).perform();
      await frameWait(app, 'interactive', `return window.__before === undefined && document.querySelector('h1').textContent === 'Changed on disk'`, 'F5 did not reload the page');

      // Back on the first page, with the drawer closed: Ctrl+A selects the page's own text.
      await (await toolbar(app, 'back')).click();
      assert.ok(await waitFor(async () => (await pagePath(app)) === index, 10000), 'Back did not return to the first page');
      await (await toolbar(app, 'source')).click();
      await frameWait(app, 'interactive', `return document.body.dataset.ran === 'yes'`, 'the first page did not come back');
      await focusApp(app);
      await pressKeys(app, 'a');
      await frameWait(app, 'interactive', `return document.getSelection().toString().includes('End of the first page.')`, 'Ctrl+A did not select the page');

      // In the Safe view, links are followed by the pane.
      await switchView(app);
      await frameWait(app, 'safe', `return !!document.getElementById('to-sub')`, 'the Safe view did not come back');

      await inFrame(app, 'safe', (driver) => clickIn(driver, 'to-sub'));
      assert.ok(await waitFor(async () => (await pagePath(app)) === nested, 10000), 'the Safe view did not follow the link');
      await frameWait(app, 'safe', `return document.querySelector('h1')?.textContent === 'Changed on disk'`, 'the Safe view did not show the nested page');
    } catch (error) {
      await screen('html-failure');
      console.log('failure:', error.message);
      throw error;
    } finally {
      await app.quit();
    }
  });
});
