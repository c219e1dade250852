// The Markdown pane in the real app: a file with every kind of block opens rendered (screenshots in
// the light and the dark theme), typing in a paragraph and saving rewrites that paragraph only,
// ticking a task box rewrites only its marker, a CRLF file with a byte-order mark keeps both (and a
// file that mixes line breaks keeps each unedited line's), a
// double-click on a code block opens the source at its line, Ctrl-click on a relative link opens
// that file in a tab, and find highlights matches in the rendered text.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { crc32, deflateSync } from 'node:zlib';
import { after, describe, test } from 'node:test';
import { By, Key, until } from 'selenium-webdriver';
import { launch, makeHome, removeHome, screenshot, stopDisplay, waitFor, writeFixture } from './harness.mjs';
import { activePath, pressKeys, tab } from './tabs.mjs';

after(() => stopDisplay());

// A small picture for the image beside the document: a blue field with a lighter band.
function picture(width = 96, height = 48) {
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'latin1');
    const sum = Buffer.alloc(4);
    sum.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])) >>> 0, 0);
    return Buffer.concat([head, data, sum]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const rows = [];
  for (let y = 0; y < height; y += 1) {
    const row = Buffer.alloc(1 + width * 3);
    for (let x = 0; x < width; x += 1) row.set(Math.abs(y - height / 2) < 6 ? [120, 180, 230] : [12, 106, 165], 1 + x * 3);
    rows.push(row);
  }
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header), chunk('IDAT', deflateSync(Buffer.concat(rows))), chunk('IEND', Buffer.alloc(0))]);
}

const NOTES = `---
title: "Field notes"
---

# Field notes

A paragraph with **bold**, *emphasis*, \`code\`, a [relative link](other.md) and "quotes" -- dashes.

- [ ] write the tests
- [x] read the notes

> [!TIP] Worth knowing
> Callouts stand out.

\`\`\`js
const answer = 42; // the answer
\`\`\`

Inline math $e^{i\\pi} + 1 = 0$ and a display:

$$
\\int_0^1 x^2\\,dx = \\tfrac{1}{3}
$$

\`\`\`mermaid
flowchart LR
  A[Draft] --> B[Review] --> C[Publish]
\`\`\`

| Item | Cost |
|------|-----:|
| Paper | $1,200 |
| Ink | 300 |

![A blue band](band.png)

<div>raw <b>html</b></div>

Last paragraph.
`;

const CRLF = '\uFEFF# Windows notes\r\n\r\nFirst line here.\r\n\r\nSecond line here.\r\n';
// Line breaks of both kinds: each line keeps its own.
const MIXED = '# Mixed\r\n\r\nAlpha line.\n\nBeta line.\r\n\r\nGamma line.\n';

const hybrid = (path) => `[data-tl-layer-path="${path}"] [aria-label="Markdown Hybrid editor"]`;

function shown(app, path, selector) {
  return waitFor(async () => app.driver.executeScript(`return !!document.querySelector(arguments[0] + ' ' + arguments[1])`, hybrid(path), selector), 20000);
}

// Puts the caret at the end of the editable paragraph that holds `text`, and types.
async function typeAfter(app, path, text, typed) {
  const paragraph = await app.driver.findElement(By.xpath(`//*[@data-tl-layer-path="${path}"]//p[contains(., "${text}")]`));
  await paragraph.click();
  await app.driver.actions().sendKeys(Key.END).perform();
  await app.driver.actions().sendKeys(typed).perform();
}

async function setTheme(app, preset) {
  await (await app.driver.wait(until.elementLocated(By.css('button[aria-label="Settings"]')), 10000)).click();
  await (await app.driver.wait(until.elementLocated(By.css('[data-tl-settings-nav="theme"]')), 5000)).click();
  await (await app.driver.wait(until.elementLocated(By.css(`select[data-tl-theme-preset] option[value="${preset}"]`)), 5000)).click();
  await (await app.driver.findElement(By.css('button[aria-label="Close settings"]'))).click();
  assert.ok(await waitFor(async () => (await app.driver.findElements(By.css('[data-tl-settings-section]'))).length === 0, 5000), 'the settings stayed open');
}

describe('Markdown pane', () => {
  test('renders every block, edits in place, saves only what changed, and links, jumps and finds', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const notes = writeFixture(home.root, 'docs/notes.md', NOTES);
    const other = writeFixture(home.root, 'docs/other.md', '# The other file\n');
    const crlf = writeFixture(home.root, 'docs/windows.md', CRLF);
    const mixed = writeFixture(home.root, 'docs/mixed.md', MIXED);
    writeFixture(home.root, 'docs/band.png', picture());

    const app = await launch({ home, args: [mixed, crlf, notes] });
    try {
      await app.waitForBridge();
      await app.driver.wait(until.elementLocated(tab(notes)), 20000);
      assert.ok(await waitFor(async () => (await activePath(app)) === notes, 10000), 'notes.md is not in front');

      // Rendered: protected blocks for what cannot be edited in place, each drawn by its library.
      assert.ok(await shown(app, notes, '.tl-mermaid svg[data-tl-mermaid-layout]'), 'the diagram was not drawn');
      assert.ok(await shown(app, notes, '.tl-md-code-body .shiki span[style*="--shiki-dark"]'), 'the code was not highlighted');
      assert.ok(await shown(app, notes, '.tl-md-math-block .katex-display'), 'the display math was not typeset');
      assert.ok(await shown(app, notes, 'img.tl-md-image[src^="data:image/png;base64,"]'), 'the image beside the document did not load');
      const kinds = await app.driver.executeScript(
        `return [...document.querySelectorAll(arguments[0] + ' .tl-pm-protected-block')].map((block) => block.dataset.tlProtectedBlock).join(' ')`,
        hybrid(notes),
      );
      assert.equal(kinds, 'yaml list blockquote code paragraph math code table paragraph html');
      assert.equal(await app.driver.executeScript(`return document.querySelector(arguments[0] + ' [data-tl-raw-block="html"]').textContent`, hybrid(notes)), '<div>raw <b>html</b></div>');
      await screenshot(app.driver, 'markdown-light');
      await app.driver.executeScript(`document.querySelector('[data-tl-layer-path="' + arguments[0] + '"] [data-tl-hybrid-scroll]').scrollTop = 520`, notes);
      await screenshot(app.driver, 'markdown-light-lower');
      await app.driver.executeScript(`document.querySelector('[data-tl-layer-path="' + arguments[0] + '"] [data-tl-hybrid-scroll]').scrollTop = 0`, notes);

      // Typing in a paragraph and saving rewrites that paragraph and nothing else.
      await typeAfter(app, notes, 'Last paragraph.', ' Edited here.');
      await pressKeys(app, 's');
      const edited = NOTES.replace('Last paragraph.', 'Last paragraph. Edited here.');
      assert.ok(await waitFor(() => readFileSync(notes, 'utf8') === edited, 10000), `notes.md on disk:\n${readFileSync(notes, 'utf8')}`);

      // Ticking a task box rewrites its marker only.
      await (await app.driver.findElement(By.css(`${hybrid(notes)} input[aria-label="Incomplete task"]`))).click();
      await pressKeys(app, 's');
      const ticked = edited.replace('- [ ] write the tests', '- [x] write the tests');
      assert.ok(await waitFor(() => readFileSync(notes, 'utf8') === ticked, 10000), `notes.md after the tick:\n${readFileSync(notes, 'utf8')}`);

      // Find highlights the matches in the rendered text, protected blocks included.
      await pressKeys(app, 'f');
      const query = await app.driver.wait(until.elementLocated(By.css('input[aria-label="Find text"]')), 5000);
      await query.sendKeys('answer');
      assert.ok(await waitFor(async () => (await app.driver.findElement(By.css('body')).getText()).includes('1 / 2'), 5000), 'the counter does not read 1 / 2');
      const painted = await app.driver.executeScript(`return [CSS.highlights.get('search-match-active')?.size ?? 0, CSS.highlights.get('search-match')?.size ?? 0]`);
      assert.deepEqual(painted, [1, 1]);
      await screenshot(app.driver, 'markdown-find');
      await app.driver.actions().sendKeys(Key.ESCAPE).perform();

      // A double-click on the code block opens the source view at the fence's line.
      const code = await app.driver.findElement(By.css(`${hybrid(notes)} [data-tl-protected-block="code"]`));
      await app.driver.actions().doubleClick(code).perform();
      const fenceLine = ticked.split('\n').indexOf('```js') + 1;
      const selected = () =>
        app.driver.executeScript(`
          const layer = document.querySelector('[data-tl-layer-path="' + arguments[0] + '"]');
          const line = layer?.querySelector('.cm-activeLine');
          const gutter = layer?.querySelector('.cm-activeLineGutter');
          return line && gutter ? gutter.textContent + ':' + line.textContent : null;`, notes);
      assert.ok(await waitFor(async () => (await selected()) === `${fenceLine}:\`\`\`js`, 10000), `the source shows ${await selected()}`);
      await screenshot(app.driver, 'markdown-source-jump');

      // Ctrl-click on the relative link (in the rendered document beside the source) opens that file in a new tab.
      const link = await app.driver.findElement(By.xpath(`//*[@data-tl-layer-path="${notes}"]//*[@aria-label="Markdown Hybrid editor"]//a[contains(., "relative link")]`));
      await app.driver.actions().keyDown(Key.CONTROL).click(link).keyUp(Key.CONTROL).perform();
      assert.ok(await waitFor(async () => (await activePath(app)) === other, 10000), `the link opened ${await activePath(app)}`);

      // A CRLF file with a byte-order mark keeps both after an edit and a save.
      await (await app.driver.findElement(By.css(`[data-tl-tab="${crlf}"] button`))).click();
      assert.ok(await shown(app, crlf, 'p'), 'windows.md is not shown');
      await typeAfter(app, crlf, 'First line here.', ' More.');
      await pressKeys(app, 's');
      const expected = CRLF.replace('First line here.', 'First line here. More.');
      assert.ok(await waitFor(() => readFileSync(crlf, 'utf8') === expected, 10000), `windows.md on disk: ${JSON.stringify(readFileSync(crlf, 'utf8'))}`);

      // A file that mixes line breaks: the edited line is the only one that changes.
      await (await app.driver.findElement(By.css(`[data-tl-tab="${mixed}"] button`))).click();
      assert.ok(await shown(app, mixed, 'p'), 'mixed.md is not shown');
      await typeAfter(app, mixed, 'Beta line.', ' Edited.');
      await pressKeys(app, 's');
      const mixedExpected = MIXED.replace('Beta line.', 'Beta line. Edited.');
      assert.ok(await waitFor(() => readFileSync(mixed, 'utf8') === mixedExpected, 10000), `mixed.md on disk: ${JSON.stringify(readFileSync(mixed, 'utf8'))}`);

      // The dark theme: every block in its colours, the diagram drawn again in them.
      await (await app.driver.findElement(By.css(`[data-tl-tab="${notes}"] button`))).click();
      await app.driver.executeScript(`document.querySelector('[data-tl-layer-path="' + arguments[0] + '"] [data-tl-hybrid-scroll]').scrollTop = 0`, notes);
      const drawn = () => app.driver.executeScript(`return document.querySelector(arguments[0] + ' .tl-mermaid svg')?.outerHTML.length ?? 0`, hybrid(notes));
      const diagramStyle = () => app.driver.executeScript(`return document.querySelector(arguments[0] + ' .tl-mermaid svg style')?.textContent ?? ''`, hybrid(notes));
      const lightDrawing = await diagramStyle();
      await setTheme(app, 'tessel-night');
      assert.ok(await waitFor(async () => app.driver.executeScript(`return document.documentElement.dataset.theme === 'dark'`), 5000), 'no dark theme');
      assert.ok(await waitFor(async () => (await drawn()) > 0 && (await diagramStyle()) !== lightDrawing, 10000), 'the diagram was not drawn again');
      await screenshot(app.driver, 'markdown-dark');
      await app.driver.executeScript(`document.querySelector('[data-tl-layer-path="' + arguments[0] + '"] [data-tl-hybrid-scroll]').scrollTop = 520`, notes);
      await screenshot(app.driver, 'markdown-dark-lower');
    } catch (error) {
      await screenshot(app.driver, 'markdown-failure');
      throw error;
    } finally {
      await app.quit();
    }
  });
  test('a long file shows a full first screen in its first frame and takes the rest in after it', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    // Paragraphs of about 600 characters: the first piece read is shorter than the screen.
    const paragraphs = Array.from({ length: 400 }, (_, n) => `Paragraph ${n}: ${'long enough to wrap over the line. '.repeat(16)}`);
    const text = `# A long file\n\n${paragraphs.join('\n\n')}\n\nThe very end.\n`;
    const long = writeFixture(home.root, 'docs/long.md', text);
    assert.ok(text.length > 200_000);

    const app = await launch({ home, args: [long] });
    try {
      await app.waitForBridge();
      // Read from within the page in the frame the editor first paints in: a WebDriver round trip
      // would come after more of the text is in.
      const first = await app.driver.executeAsyncScript(
        `const [selector, done] = arguments;
         const look = () => {
           const editor = document.querySelector(selector);
           if (!editor) return requestAnimationFrame(look);
           const scroller = editor.closest('[data-tl-hybrid-scroll]');
           // The blocks' extent: the editor has room to scroll past its end below them.
           const height = editor.lastElementChild.getBoundingClientRect().bottom - editor.getBoundingClientRect().top;
           done({ height, screen: scroller.clientHeight, loading: editor.hasAttribute('data-tl-loading') });
         };
         look();`,
        hybrid(long),
      );
      assert.ok(first.loading, `the whole file was in at once: ${JSON.stringify(first)}`);
      assert.ok(first.height >= first.screen && first.screen > 200, `the first frame did not fill the screen: ${JSON.stringify(first)}`);
      await screenshot(app.driver, 'markdown-long-first');
      assert.ok(await waitFor(async () => app.driver.executeScript(`return !document.querySelector(arguments[0]).hasAttribute('data-tl-loading')`, hybrid(long)), 30000), 'the rest never came');
      const end = await app.driver.executeScript(`return document.querySelector(arguments[0]).lastElementChild.textContent`, hybrid(long));
      assert.equal(end, 'The very end.');
      // In a long file the text reaches the workspace once typing pauses; saving at once takes it first.
      await typeAfter(app, long, 'The very end.', ' Typed');
      await pressKeys(app, 's');
      const saved = text.replace('The very end.', 'The very end. Typed');
      assert.ok(await waitFor(() => readFileSync(long, 'utf8') === saved, 10000), `long.md ends "${readFileSync(long, 'utf8').slice(-40)}"`);
    } catch (error) {
      await screenshot(app.driver, 'markdown-failure');
      throw error;
    } finally {
      await app.quit();
    }
  });
});
