// The Markdown source tools and export in the real app: Ctrl+B on a word selected in the source
// drawer, a link made through the dialog, a table and a diagram from the toolbar change the source
// and the rendered side, and a CRLF
// file with a byte-order mark keeps both on saving; "Export as HTML…" and "Export as plain text…"
// write their files through the native save dialog, and "Copy rendered Markdown" puts HTML and
// plain text on the clipboard (read back with xclip).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, realpathSync } from 'node:fs';
import { join } from 'node:path';
import { after, describe, test } from 'node:test';
import { By, Key, until } from 'selenium-webdriver';
import { ensureDisplay, launch, makeHome, onFresh, removeHome, screenshot, stopDisplay, waitFor, writeFixture } from './harness.mjs';
import { activePath, pressKeys, tab } from './tabs.mjs';

after(() => stopDisplay());

const pause = (ms) => new Promise((done) => setTimeout(done, ms));
const TEXT = '\uFEFF# Tools\r\n\r\nThe quick fox.\r\n\r\n- one\r\n- two\r\n';

describe('Markdown source tools and export', () => {
  test('formats from the keyboard and the link dialog, saves in the file\u2019s form, exports and copies', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const display = await ensureDisplay();
    const xdotool = (...args) => execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: display } });
    const file = writeFixture(home.root, 'docs/notes.md', TEXT);
    writeFixture(home.root, 'docs/other.md', '# Other\n');
    mkdirSync(join(home.root, 'out'));
    const out = realpathSync(join(home.root, 'out'));

    const app = await launch({ home, args: [file] });
    const hybrid = `[data-tl-layer-path="${file}"] [aria-label="Markdown Hybrid editor"]`;
    const source = `[data-tl-layer-path="${file}"] [data-tl-source-drawer] .cm-content`;
    const palette = async (query) => {
      await app.driver.actions().keyDown(Key.CONTROL).keyDown(Key.SHIFT).sendKeys('p').keyUp(Key.SHIFT).keyUp(Key.CONTROL).perform();
      await onFresh(app.driver, By.css('[data-tl-palette-input]'), (input) => input.sendKeys(query));
      await app.driver.wait(async () => (await app.driver.findElements(By.css('[data-tl-palette-item]'))).length > 0, 5000);
      await app.driver.actions().sendKeys(Key.ENTER).perform();
      assert.ok(await waitFor(async () => (await app.driver.findElements(By.css('[data-tl-palette]'))).length === 0, 5000), `the palette stayed open after "${query}"`);
    };
    const sourceText = () => app.driver.executeScript(`return [...document.querySelectorAll(arguments[0] + ' .cm-line')].map((line) => line.textContent).join('\\n')`, source);
    const answerSave = async (path) => {
      await pause(1500);
      xdotool('key', 'ctrl+a');
      await pause(300);
      xdotool('type', '--delay', '5', path);
      await pause(300);
      xdotool('key', 'Return');
    };
    try {
      await app.waitForBridge();
      await app.driver.wait(until.elementLocated(tab(file)), 20000);
      assert.ok(await waitFor(async () => (await activePath(app)) === file, 10000), 'notes.md is not in front');
      await app.driver.wait(until.elementLocated(By.css(hybrid)), 20000);

      // The source view: the drawer with its Markdown toolbar.
      await palette('View: Source');
      await app.driver.wait(until.elementLocated(By.css(`[data-tl-layer-path="${file}"] [aria-label="Markdown toolbar"]`)), 15000);
      assert.ok(await waitFor(async () => (await sourceText()).includes('The quick fox.'), 15000), 'the source did not show');

      // A word selected with the keyboard, then Ctrl+B.
      const line = await app.driver.findElement(By.xpath(`//*[@data-tl-layer-path="${file}"]//*[contains(@class, "cm-line")][contains(., "The quick fox.")]`));
      await line.click();
      // From the top of the source with the keyboard: line 3, its second word.
      await app.driver.actions().keyDown(Key.CONTROL).sendKeys(Key.HOME).keyUp(Key.CONTROL).sendKeys(Key.ARROW_DOWN, Key.ARROW_DOWN, Key.HOME).perform();
      await app.driver.actions().keyDown(Key.CONTROL).sendKeys(Key.ARROW_RIGHT).keyDown(Key.SHIFT).sendKeys(Key.ARROW_RIGHT).keyUp(Key.SHIFT).keyUp(Key.CONTROL).perform();
      await pressKeys(app, 'b');
      assert.ok(await waitFor(async () => (await sourceText()).includes('The **quick** fox.'), 5000), `source: ${await sourceText()}`);
      assert.ok(await waitFor(async () => app.driver.executeScript(`return document.querySelector(arguments[0] + ' strong')?.textContent === 'quick'`, hybrid), 5000), 'the rendered side shows no bold word');

      // A link through the dialog: the selected word is its text, the address is typed.
      await app.driver.actions().sendKeys(Key.END, Key.ARROW_LEFT).keyDown(Key.CONTROL).keyDown(Key.SHIFT).sendKeys(Key.ARROW_LEFT).keyUp(Key.SHIFT).keyUp(Key.CONTROL).perform();
      await pressKeys(app, 'k');
      const address = await app.driver.wait(until.elementLocated(By.css('[data-tl-dialog="markdown-link"] [data-tl-link-address]')), 5000);
      assert.equal(await app.driver.findElement(By.css('[data-tl-link-text]')).getAttribute('value'), 'fox');
      await screenshot(app.driver, 'markdown-tools-link');
      await address.sendKeys('other.md', Key.ENTER);
      assert.ok(await waitFor(async () => (await sourceText()).includes('The **quick** [fox](other.md).'), 5000), `source: ${await sourceText()}`);
      assert.ok(await waitFor(async () => app.driver.executeScript(`return document.querySelector(arguments[0] + ' a')?.textContent === 'fox'`, hybrid), 5000), 'the rendered side shows no link');

      // The table button and the table formatter, with the mouse.
      await app.driver.actions().keyDown(Key.CONTROL).sendKeys(Key.END).keyUp(Key.CONTROL).perform();
      await (await app.driver.findElement(By.css(`[data-tl-layer-path="${file}"] button[title="Insert table"]`))).click();
      assert.ok(await waitFor(async () => (await sourceText()).includes('| Column 1 | Column 2 | Column 3 |'), 5000), `source: ${await sourceText()}`);

      // A diagram from the toolbar's menu, drawn on the rendered side.
      await (await app.driver.findElement(By.css(`[data-tl-layer-path="${file}"] button[title="Insert Mermaid diagram"]`))).click();
      await (await app.driver.wait(until.elementLocated(By.xpath('//*[@role="menuitem"][normalize-space(.)="Flowchart"]')), 5000)).click();
      assert.ok(await waitFor(async () => app.driver.executeScript(`return !!document.querySelector(arguments[0] + ' .tl-mermaid svg')`, hybrid), 20000), 'the diagram was not drawn');
      await screenshot(app.driver, 'markdown-tools');

      // Saved as it was read: a byte-order mark and CRLF throughout.
      await pressKeys(app, 's');
      const flowchart = 'flowchart TD\n  A[Draft] --> B{Reviewed?}\n  B -->|Yes| C[Publish]\n  B -->|No| A';
      const edited = `# Tools\n\nThe **quick** [fox](other.md).\n\n- one\n- two\n\n| Column 1 | Column 2 | Column 3 |\n| --- | --- | --- |\n| Cell | Cell | Cell |\n| Cell | Cell | Cell |\n\n\`\`\`mermaid\n${flowchart}\n\`\`\`\n`;
      const saved = `\uFEFF${edited.replace(/\n/g, '\r\n')}`;
      assert.ok(await waitFor(() => readFileSync(file, 'utf8') === saved, 10000), `on disk: ${JSON.stringify(readFileSync(file, 'utf8'))}`);

      // Export as HTML from the File menu, through the save dialog.
      const html = join(out, 'notes.html');
      await (await app.driver.findElement(By.xpath('//button[normalize-space(.)="File"]'))).click();
      await (await app.driver.wait(until.elementLocated(By.xpath('//*[@role="menuitem"][contains(., "Export as HTML")]')), 5000)).click();
      await answerSave(html);
      assert.ok(await waitFor(() => existsSync(html), 10000), 'no HTML file');
      const page = readFileSync(html, 'utf8');
      assert.match(page, /^<!doctype html>\n<html lang="en">/);
      assert.match(page, /<title>notes<\/title>/);
      assert.match(page, /<h1>Tools<\/h1>/);
      assert.match(page, /<p>The <strong>quick<\/strong> <a href="other.md">fox<\/a>.<\/p>/);
      assert.ok(await waitFor(async () => (await app.driver.findElement(By.css('body')).getText()).includes('Exported notes.html'), 5000), 'no toast for the HTML export');

      // Export as plain text.
      const plain = join(out, 'notes.txt');
      await palette('Export as plain text');
      await answerSave(plain);
      assert.ok(await waitFor(() => existsSync(plain), 10000), 'no text file');
      assert.equal(readFileSync(plain, 'utf8'), `Tools\n\nThe quick fox.\n\none\ntwo\n\nColumn 1\tColumn 2\tColumn 3\nCell\tCell\tCell\nCell\tCell\tCell\n\n${flowchart}\n`);

      // Copy rendered Markdown: both flavours on the clipboard.
      await palette('Copy rendered Markdown');
      assert.ok(await waitFor(async () => (await app.driver.findElement(By.css('body')).getText()).includes('Rendered Markdown copied'), 5000), 'no toast for the copy');
      const clip = (target) => execFileSync('xclip', ['-selection', 'clipboard', '-o', '-t', target], { env: { ...process.env, DISPLAY: display }, encoding: 'utf8' });
      const targets = clip('TARGETS');
      assert.match(targets, /text\/html/, `targets: ${targets}`);
      assert.match(clip('text/html'), /<strong>quick<\/strong>/);
      assert.match(clip('UTF8_STRING'), /^Tools\n\nThe quick fox\./);
    } catch (error) {
      await screenshot(app.driver, 'markdown-tools-failure');
      throw error;
    } finally {
      await app.quit();
    }
  });
});
