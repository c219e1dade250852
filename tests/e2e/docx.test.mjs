// The Word pane in the real app: a LibreOffice report with a header, a footer holding a page
// number, a heading, a bold run, a footnote, a comment, a table and a picture opens laid out as
// pages, its footnote mark numbered; Ctrl+wheel zooms, and a page zoomed past the pane stays
// reachable; a word is made bold with the toolbar and another replaced through the find bar; the
// saved file is read back, the edits in it and every other part intact; the pages print to a PDF;
// a wide window shows the comment beside the page; a new draft goes to Save As. A Chinese document
// shows its text in the fallback panel and is not rewritten by a save; a save that would drop a
// text box asks first, and Save As leaves the file alone. Screenshots in both themes.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { after, describe, test } from 'node:test';
import { By, Key, until } from 'selenium-webdriver';
import { launch, makeHome, removeHome, repoRoot, runDirect, screenshot, stopDisplay, waitFor } from './harness.mjs';
import { appPids, start } from './processes.mjs';
import { pressKeys } from './tabs.mjs';

after(() => stopDisplay());

const FIXTURES = join(repoRoot, 'tests', 'fixtures', 'docx');
const LAYER = '[data-tl-layer][data-tl-active="true"]';
const OUTPUT = join(repoRoot, 'tests', 'e2e', 'output');

function run(command, args, input) {
  const result = spawnSync(command, args, { encoding: 'utf8', input });
  assert.equal(result.status, 0, `${command} ${args.join(' ')} failed: ${result.stderr}`);
  return result.stdout;
}

/** A Word package's parts with their sizes, and the text of its XML parts, read by python3's zipfile. */
function readPackage(file) {
  const script = `import json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print(json.dumps({n: {"size": z.getinfo(n).file_size, "xml": z.read(n).decode("utf-8") if n.endswith((".xml", ".rels")) else None} for n in z.namelist()}))`;
  return JSON.parse(run('python3', ['-c', script, file]));
}

/** What the active Word pane shows. */
function pane(app) {
  return app.driver
    .executeScript(
      `const layer = document.querySelector('${LAYER}');
       const root = layer?.querySelector('[data-tl-docx]');
       const pages = [...(layer?.querySelectorAll('.layout-page') ?? [])];
       return JSON.stringify({
         ready: root?.dataset.tlDocxReady === 'true',
         status: layer?.querySelector('[data-tl-docx-status]')?.textContent ?? null,
         pages: pages.length,
         text: pages.map((p) => p.querySelector('.layout-page-content')?.textContent ?? '').join('\\n'),
         header: pages[0]?.querySelector('.layout-page-header')?.textContent ?? '',
         footer: pages[0]?.querySelector('.layout-page-footer')?.textContent ?? '',
         images: pages.reduce((n, p) => n + p.querySelectorAll('img').length, 0),
         tables: pages.reduce((n, p) => n + p.querySelectorAll('.layout-table, table').length, 0),
         fallback: layer?.querySelector('[data-tl-docx-fallback]')?.innerText ?? null,
         zoom: layer?.querySelector('[data-tl-docx-zoom]')?.textContent ?? null,
       });`,
    )
    .then((text) => JSON.parse(text));
}

async function shows(app, check, what, timeoutMs = 20000) {
  let last = null;
  const met = await waitFor(async () => {
    last = await pane(app);
    return check(last);
  }, timeoutMs);
  assert.ok(met, `${what}: ${JSON.stringify(last)}`);
  return last;
}

/** The laid-out run holding `text`, and whether it is set bold. */
function runWeight(app, text) {
  return app.driver.executeScript(
    `const run = [...document.querySelectorAll('${LAYER} .layout-page .layout-run')].find((r) => r.textContent.includes(arguments[0]));
     return run ? getComputedStyle(run).fontWeight : null;`,
    text,
  );
}

/** Selects a word by double-clicking it where it is laid out, once the pages have stopped moving (a comments column may open beside them). */
async function selectWord(app, word) {
  const locator = By.xpath(`//*[@data-tl-layer-path and @data-tl-active="true"]//span[contains(@class, "layout-run") and contains(concat(" ", normalize-space(.), " "), " ${word} ")]`);
  for (let attempt = 0; attempt < 3; attempt += 1) {
    const run = await app.driver.findElement(locator);
    await app.driver.executeScript('arguments[0].scrollIntoView({ block: "center" })', run);
    const rects = [];
    assert.ok(await waitFor(async () => {
      rects.push(JSON.stringify(await run.getRect()));
      return rects.length >= 3 && new Set(rects.slice(-3)).size === 1;
    }, 10000, 250), 'the pages kept moving');
    // Where the word starts in the run, measured on its text.
    const offset = await app.driver.executeScript(
      `const run = arguments[0]; const text = run.firstChild; const at = text.textContent.indexOf(arguments[1]);
       const range = document.createRange(); range.setStart(text, at); range.setEnd(text, at + arguments[1].length);
       const word = range.getBoundingClientRect(); const box = run.getBoundingClientRect();
       return Math.round(word.left + word.width / 2 - (box.left + box.width / 2));`,
      run,
      word,
    );
    await app.driver.actions().move({ origin: run, x: offset, y: 0 }).doubleClick().perform();
    if (await waitFor(async () => (await app.driver.executeScript('return window.getSelection().toString().trim()')) === word, 2000)) return;
  }
  assert.fail(`"${word}" could not be selected`);
}

async function press(app, title) {
  await (await app.driver.findElement(By.css(`${LAYER} [data-tl-docx-toolbar] button[title="${title}"]`))).click();
}

function counter(app) {
  return app.driver.executeScript('return document.querySelector("[data-tl-find-counter]")?.textContent?.trim() ?? null');
}

async function waitForPdf(path) {
  const done = () => existsSync(path) && statSync(path).size > 0 && readFileSync(path).subarray(-16).toString('latin1').includes('%%EOF');
  return waitFor(done, 60000, 200);
}

/** A screenshot once the webview has drawn what changed last (its snapshots trail the page by a frame or two). */
async function shot(app, name) {
  await app.driver.executeAsyncScript('const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 400)));');
  await screenshot(app.driver, name);
}

async function chooseTheme(app, preset) {
  await (await app.driver.wait(until.elementLocated(By.css('button[aria-label="Settings"]')), 15000)).click();
  await (await app.driver.wait(until.elementLocated(By.css('[data-tl-settings-nav="theme"]')), 5000)).click();
  await (await app.driver.wait(until.elementLocated(By.css(`select[data-tl-theme-preset] option[value="${preset}"]`)), 5000)).click();
  assert.ok(await waitFor(async () => (await app.driver.executeScript('return document.documentElement.dataset.theme')) === 'dark', 5000), 'the theme did not turn dark');
  await app.driver.actions().sendKeys(Key.ESCAPE).perform();
  assert.ok(await waitFor(async () => (await app.driver.findElements(By.css('[role="dialog"]'))).length === 0, 5000), 'settings stayed open');
}

describe('the Word pane', () => {
  test('opens a report as pages, edits it with the toolbar and the find bar, saves it whole, prints it', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    mkdirSync(join(home.root, 'docs'));
    const report = join(home.root, 'docs', 'report.docx');
    copyFileSync(join(FIXTURES, 'report.docx'), report);
    const printed = join(home.root, 'printed.pdf');
    const draft = join(home.root, 'docs', 'draft.docx');
    const original = readPackage(report);

    const app = await launch({ home, args: [report], env: { TESSEL_E2E_PRINT_PATH: printed, TESSEL_E2E_SAVE_PATH: draft } });
    try {
      // Laid out as a page: heading, bold run, table, picture, header and footer with its page number.
      let now = await shows(app, (v) => v.ready && v.pages > 0 && v.text.includes('Quarterly report'), 'the report was not laid out');
      assert.equal(now.pages, 1);
      assert.match(now.text, /Figures.*Region.*North.*1,204/s);
      assert.ok(now.images >= 1, 'the picture is not shown');
      assert.ok(now.tables >= 1, 'the table is not shown');
      assert.equal(now.header, 'Northwind Trading — internal');
      assert.equal(now.footer, 'Page 1 of the quarterly report');
      assert.equal(now.fallback, null);
      assert.equal(await runWeight(app, 'warehouse'), '700');
      // The footnote's mark shows its number, 1, not the id LibreOffice gave it (2); opening is no edit.
      assert.match(now.text, /scanner on time1\. Our review/);
      assert.equal(await app.driver.findElement(By.css(`[data-tl-tab="${report}"]`)).getAttribute('data-tl-dirty'), 'false');
      // Nothing is fetched from the network: no web font style sheet, no remote face.
      const remote = await app.driver.executeScript(
        `return [...document.querySelectorAll('link[href], script[src]')].map((e) => e.href || e.src).filter((u) => /^https?:/.test(u))
           .concat([...document.styleSheets].flatMap((s) => { try { return [...s.cssRules].map((r) => r.cssText); } catch { return []; } }).filter((t) => /url\\(["']?https?:/.test(t)));`,
      );
      assert.deepEqual(remote, []);
      await shot(app, 'docx-light');

      // Ctrl+wheel over the pages zooms by a tenth (dispatched: WebKitWebDriver drops Ctrl on wheel actions); the button resets.
      const pageWidth = () => app.driver.executeScript(`return document.querySelector('${LAYER} .layout-page').getBoundingClientRect().width`);
      const width = await pageWidth();
      const zoomed = await app.driver.executeScript(
        `const event = new WheelEvent('wheel', { deltaY: -100, ctrlKey: true, bubbles: true, cancelable: true });
         document.querySelector('${LAYER} .layout-page').dispatchEvent(event);
         return event.defaultPrevented;`,
      );
      assert.equal(zoomed, true, 'the wheel scrolled instead of zooming');
      now = await shows(app, (v) => v.zoom === '110%', 'Ctrl+wheel did not zoom in');
      assert.ok(await waitFor(async () => Math.abs((await pageWidth()) - width * 1.1) < 2, 5000), `the page is ${await pageWidth()} wide at 110 %, ${width} at 100 %`);
      // Zoomed in all the way, the page's left edge can still be scrolled to.
      for (let step = 0; step < 10; step += 1) await press(app, 'Zoom in');
      now = await shows(app, (v) => v.zoom === '200%', 'the zoom stopped short of 200 %');
      const reach = () => app.driver.executeScript(
        `const box = document.querySelector('${LAYER} .docx-editor__scroll-container');
         box.scrollLeft = 0;
         return document.querySelector('${LAYER} .layout-page').getBoundingClientRect().left - box.getBoundingClientRect().left;`,
      );
      assert.ok(await waitFor(async () => Math.abs((await pageWidth()) - width * 2) < 2, 5000), 'the page did not double');
      assert.ok((await reach()) >= 0, `the page starts ${await reach()} px left of the pane`);
      await press(app, 'Reset zoom');
      await shows(app, (v) => v.zoom === '100%', 'the zoom did not reset');
      // At 100 % the page fits the pane without a sideways scroll bar.
      assert.ok(await waitFor(() => app.driver.executeScript(`const box = document.querySelector('${LAYER} .docx-editor__scroll-container'); return box.scrollWidth <= box.clientWidth;`), 5000), 'the pages scroll sideways at 100 %');

      // A word made bold with the toolbar.
      await selectWord(app, 'Closing');
      await press(app, 'Bold (Ctrl+B)');
      assert.ok(await waitFor(async () => (await runWeight(app, 'Closing')) === '700', 5000), 'the word did not turn bold');
      assert.equal(await runWeight(app, 'remarks follow'), '400');
      assert.ok(await waitFor(async () => (await app.driver.findElement(By.css(`[data-tl-tab="${report}"]`)).getAttribute('data-tl-dirty')) === 'true', 5000), 'no dirty mark');

      // A word replaced through the find bar: "plan" twice in the body (the footnote's is not searched).
      await pressKeys(app, 'h');
      const query = await app.driver.wait(until.elementLocated(By.css('input[aria-label="Find text"]')), 5000);
      await query.sendKeys('plan');
      assert.ok(await waitFor(async () => (await counter(app)) === '1 / 2', 5000), `counter: ${await counter(app)}`);
      assert.ok(await waitFor(async () => (await app.driver.executeScript(`return document.querySelectorAll('${LAYER} .tl-docx-search-match').length`)) >= 2, 5000), 'the matches are not marked on the page');
      assert.equal(await app.driver.executeScript(`return document.querySelectorAll('${LAYER} .tl-docx-search-active').length`), 1);
      await (await app.driver.findElement(By.css('button[aria-label="Next match"]'))).click();
      assert.ok(await waitFor(async () => (await counter(app)) === '2 / 2', 5000), `counter: ${await counter(app)}`);
      await (await app.driver.findElement(By.css('button[aria-label="Next match"]'))).click();
      assert.ok(await waitFor(async () => (await counter(app)) === '1 / 2', 5000), `counter: ${await counter(app)}`);
      await (await app.driver.findElement(By.css('input[aria-label="Replace with"]'))).sendKeys('roadmap');
      await (await app.driver.findElement(By.xpath('//button[normalize-space()="Replace"]'))).click();
      assert.ok(await waitFor(async () => (await counter(app)) === '1 / 1', 5000), `counter: ${await counter(app)}`);
      now = await shows(app, (v) => v.text.includes('the roadmap found'), 'the replacement is not shown');
      assert.match(now.text, /review of the roadmap found two risks, and the plan now covers/);
      await shot(app, 'docx-find-replace');
      await app.driver.actions().sendKeys(Key.ESCAPE).perform();

      // Saved in place and read back: the edits are there, every part of the file still is.
      await pressKeys(app, 's');
      assert.ok(await waitFor(() => readFileSync(report).length !== 0 && readPackage(report)['word/document.xml'].xml.includes('roadmap'), 15000), 'the file was not saved');
      const saved = readPackage(report);
      const body = saved['word/document.xml'].xml;
      assert.match(body, /<w:r>(?:(?!<\/w:r>).)*<w:b\/>(?:(?!<\/w:r>).)*<w:t[^>]*>Closing<\/w:t>/s, 'the bold word is not a bold run');
      assert.match(body, /review of the roadmap found/);
      assert.match(body, /<w:t[^>]*>warehouse<\/w:t>/);
      for (const part of Object.keys(original)) assert.ok(part in saved, `${part} is gone`);
      // Parts the editor does not model are kept byte for byte; those it re-writes keep their text and fields.
      for (const part of ['word/styles.xml', 'word/numbering.xml', 'word/settings.xml', 'word/fontTable.xml', 'docProps/app.xml']) {
        assert.equal(saved[part].xml, original[part].xml, `${part} changed`);
      }
      assert.equal(saved['word/media/image1.png'].size, original['word/media/image1.png'].size);
      const text = (xml) => [...xml.matchAll(/<w:t(?:\s[^>]*)?>([^<]*)<\/w:t>/g)].map((m) => m[1]).join('');
      for (const part of ['word/header1.xml', 'word/footer1.xml', 'word/footnotes.xml', 'word/comments.xml']) {
        assert.equal(text(saved[part].xml), text(original[part].xml), `the text of ${part} changed`);
      }
      assert.match(saved['word/footer1.xml'].xml, /<w:instrText[^>]*> PAGE <\/w:instrText>/);
      // The footnote's mark, in the edited paragraph, keeps its character style (and so stays raised in Word).
      assert.match(body, /<w:r><w:rPr><w:rStyle w:val="FootnoteAnchor"\/><\/w:rPr><w:footnoteReference w:id="2"\/><\/w:r>/);
      for (const marker of ['<w:tbl>', '<w:drawing>', '<w:footnoteReference w:id="2"/>', '<w:commentReference w:id="0"/>', 'w:name="closing"', '<w:hyperlink r:id="rId2">', '<w:headerReference', '<w:footerReference']) {
        assert.ok(body.includes(marker), `${marker} is gone from the body`);
      }
      assert.ok(await waitFor(async () => (await app.driver.findElement(By.css(`[data-tl-tab="${report}"]`)).getAttribute('data-tl-dirty')) === 'false', 5000), 'still marked edited');
      // LibreOffice reads the saved file back.
      const converted = run('pandoc', [report, '-t', 'plain']);
      assert.match(converted, /Closing remarks follow the figures/);

      // Printed: the laid-out page with its header and footer, nothing of the window.
      await pressKeys(app, 'p');
      assert.ok(await waitForPdf(printed), 'no PDF was printed');
      const info = run('pdfinfo', [printed]);
      assert.equal(Number(/^Pages:\s+(\d+)/m.exec(info)?.[1]), 1);
      const paper = run('pdftotext', ['-layout', printed, '-']).replace(/\s+/g, ' ');
      for (const text of ['Northwind Trading', 'Quarterly report', 'roadmap found two risks', 'Region Units Growth', 'Page 1 of the quarterly report']) {
        assert.ok(paper.includes(text), `"${text}" is not printed: ${paper}`);
      }
      for (const chrome of ['Outline', 'Paragraph style', 'DOCUMENTS', 'autosave']) assert.ok(!paper.includes(chrome), `"${chrome}" is printed`);
      // The printed page as an image, for a person to look at.
      copyFileSync(printed, join(OUTPUT, 'docx-print.pdf'));
      run('pdftoppm', ['-png', '-r', '50', '-singlefile', printed, join(OUTPUT, 'docx-print-page')]);

      // The dark theme reaches the editor's own colours; the pages stay paper.
      await chooseTheme(app, 'tessel-night');
      await shows(app, (v) => v.ready, 'the pane went away');
      const colours = () => app.driver.executeScript(
        `const root = getComputedStyle(document.querySelector('${LAYER} .ep-root'));
         return [root.getPropertyValue('--doc-bg').trim(), root.getPropertyValue('--background').trim(), getComputedStyle(document.querySelector('${LAYER} .layout-page')).backgroundColor];`,
      );
      assert.ok(await waitFor(async () => (await colours())[0] === '#111722', 5000), `editor colours: ${await colours()}`);
      assert.deepEqual(await colours(), ['#111722', '218.8 33.3% 10%', 'rgb(255, 255, 255)']);
      await (await app.driver.findElement(By.css(`${LAYER} [data-tl-docx-toolbar] button[title="Paragraph style"]`))).click();
      await app.driver.wait(until.elementLocated(By.css('[data-tl-menu]')), 5000);
      await shot(app, 'docx-dark');
      await app.driver.actions().sendKeys(Key.ESCAPE).perform();

      // In a window with room beside the page, the comment shows in its column, and nothing scrolls sideways.
      const size = await app.driver.manage().window().getRect();
      await app.driver.manage().window().setRect({ width: 1600, height: 900 });
      const comment = () => app.driver.executeScript(
        `const column = document.querySelector('${LAYER} .docx-unified-sidebar');
         const box = document.querySelector('${LAYER} .docx-editor__scroll-container');
         return column ? { text: column.textContent, fits: box.scrollWidth <= box.clientWidth && column.getBoundingClientRect().right <= box.getBoundingClientRect().right } : null;`,
      );
      assert.ok(await waitFor(async () => (await comment())?.fits === true, 10000), `the comment column: ${JSON.stringify(await comment())}`);
      assert.match((await comment()).text, /Check these figures/);
      await shot(app, 'docx-comments');
      await app.driver.manage().window().setRect({ width: size.width, height: size.height });
      assert.ok(await waitFor(async () => (await comment()) === null, 10000), 'the comment column stayed in a narrow window');

      // A new Word draft: a blank page that takes typing and goes to Save As.
      await (await app.driver.findElement(By.css('button[aria-label="New or open document"]'))).click();
      await (await app.driver.wait(until.elementLocated(By.xpath('//*[@data-tl-menu-label and normalize-space()="New DOCX"]')), 5000)).click();
      now = await shows(app, (v) => v.ready && v.pages === 1, 'the blank document was not laid out');
      assert.equal(now.text.trim(), '');
      await (await app.driver.findElement(By.css(`${LAYER} .layout-page-content`))).click();
      await app.driver.actions().sendKeys('Typed into a draft').perform();
      await shows(app, (v) => v.text.includes('Typed into a draft'), 'the typing is not shown');
      await pressKeys(app, 's');
      assert.ok(await waitFor(() => existsSync(draft) && statSync(draft).size > 0, 15000), 'the draft was not saved');
      assert.match(readPackage(draft)['word/document.xml'].xml, /Typed into a draft/);
      assert.match(run('pandoc', [draft, '-t', 'plain']), /Typed into a draft/);
    } catch (error) {
      await screenshot(app.driver, 'docx-failure').catch(() => {});
      throw error;
    } finally {
      await app.quit();
    }
  });

  test('a Chinese document shows its text in the fallback panel; a save that would drop a text box asks first and offers Save As', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    mkdirSync(join(home.root, 'docs'));
    const chinese = join(home.root, 'docs', 'chinese.docx');
    const extras = join(home.root, 'docs', 'extras.docx');
    const copy = join(home.root, 'docs', 'extras copy.docx');
    copyFileSync(join(FIXTURES, 'chinese.docx'), chinese);
    copyFileSync(join(FIXTURES, 'extras.docx'), extras);
    const before = readFileSync(extras);
    const app = await launch({ home, args: [extras, chinese], env: { TESSEL_E2E_SAVE_PATH: copy } });
    try {
      await app.driver.wait(until.elementLocated(By.css(`[data-tl-tab="${chinese}"]`)), 20000);
      await (await app.driver.findElement(By.css(`[data-tl-tab="${chinese}"] button`))).click();
      let now = await shows(app, (v) => v.fallback !== null, 'no fallback panel');
      assert.match(now.fallback, /^DOCX text fallback\n/);
      assert.match(now.fallback, /Showing extracted text read-only so the document is not mistaken for empty\./);
      assert.match(now.fallback, /季度报告\n+本季度团队按时完成了仓库扫描仪的交付。/);
      await shot(app, 'docx-fallback');
      // Saving a document nobody edited leaves the file alone (checked once the other file's save is done).
      const chineseBefore = readFileSync(chinese);
      await pressKeys(app, 's');

      // The text box and the comment on a point would be lost: the save asks, and Save As leaves the file alone.
      await (await app.driver.findElement(By.css(`[data-tl-tab="${extras}"] button`))).click();
      now = await shows(app, (v) => v.ready && v.text.includes('Things an editor may not keep'), 'extras.docx was not laid out');
      await selectWord(app, 'Printed');
      await (await app.driver.findElement(By.css('[data-tl-document-menus] button[title^="Format"]'))).click();
      await (await app.driver.wait(until.elementLocated(By.xpath('//*[@data-tl-menu-label and normalize-space()="Italic"]')), 5000)).click();
      assert.ok(await waitFor(async () => (await app.driver.findElement(By.css(`[data-tl-tab="${extras}"]`)).getAttribute('data-tl-dirty')) === 'true', 5000), 'no dirty mark');
      await pressKeys(app, 's');
      const question = await app.driver.wait(until.elementLocated(By.css('[data-tl-dialog="docx-losses"]')), 10000);
      const listed = await app.driver.executeScript('return [...document.querySelectorAll("[data-tl-loss-list] li")].map((li) => li.textContent)');
      assert.deepEqual(listed, [
        '1 of 2 pictures and drawings in the document body would be lost',
        '2 of 2 text boxes in the document body would be lost',
        '1 of 1 shapes and alternative content in the document body would be lost',
        '1 of 1 comment anchors in the document body would be lost',
      ]);
      await shot(app, 'docx-loss-question');
      await (await question.findElement(By.css('[data-tl-answer="save-as"]'))).click();
      assert.ok(await waitFor(() => existsSync(copy) && statSync(copy).size > 0, 15000), 'the copy was not written');
      assert.ok(readFileSync(extras).equals(before), 'the original was written over');
      assert.ok(await waitFor(async () => (await app.driver.findElements(By.css(`[data-tl-tab="${copy}"]`))).length === 1, 5000), 'the copy did not take over the tab');
      assert.match(readPackage(copy)['word/document.xml'].xml, /<w:i\/>(?:(?!<\/w:r>).)*<w:t[^>]*>Printed<\/w:t>/s);
      assert.ok(readFileSync(chinese).equals(chineseBefore), 'the unedited document was written');
    } catch (error) {
      await screenshot(app.driver, 'docx-failure').catch(() => {});
      throw error;
    } finally {
      await app.quit();
    }
  });

  test('a document restored after an installer restart still asks before a save that would drop parts of the file', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const tmp = join(home.root, 'tmp');
    mkdirSync(join(home.root, 'docs'));
    mkdirSync(tmp);
    const env = { TMPDIR: tmp };
    const extras = join(home.root, 'docs', 'extras.docx');
    copyFileSync(join(FIXTURES, 'extras.docx'), extras);
    const before = readFileSync(extras);
    const snapshot = join(tmp, 'Tessel', 'setup-recovery-v1.json');

    // An edit, then the installer closes the app; its unsaved bytes are what the library writes.
    const first = await start(home, { args: [extras], env });
    try {
      await shows(first.app, (v) => v.ready && v.text.includes('Things an editor may not keep'), 'extras.docx was not laid out');
      await selectWord(first.app, 'Printed');
      await press(first.app, 'Italic (Ctrl+I)');
      assert.ok(await waitFor(async () => (await first.app.driver.findElement(By.css(`[data-tl-tab="${extras}"]`)).getAttribute('data-tl-dirty')) === 'true', 5000), 'no dirty mark');
      const prepare = runDirect({ home, args: ['--prepare-setup'], env });
      assert.equal(prepare.status, 0, prepare.stderr);
      assert.ok(await waitFor(() => existsSync(snapshot), 10000), 'no recovery snapshot');
      assert.ok(await waitFor(() => appPids(first.marker).length === 0, 10000), 'the window did not close for the installer');
    } finally {
      await first.app.quit();
    }

    const second = await start(home, { args: ['--restore-setup'], env, shown: false });
    try {
      assert.ok(await waitFor(async () => (await second.app.driver.findElements(By.css(`[data-tl-tab="${extras}"]`))).length === 1, 20000), 'the document did not come back');
      const finish = runDirect({ home, args: ['--restore-setup'], env });
      assert.equal(finish.status, 0, finish.stderr);
      await (await second.app.driver.findElement(By.css(`[data-tl-tab="${extras}"] button`))).click();
      await shows(second.app, (v) => v.ready && v.text.includes('Things an editor may not keep'), 'the restored document was not laid out');
      assert.equal(await second.app.driver.findElement(By.css(`[data-tl-tab="${extras}"]`)).getAttribute('data-tl-dirty'), 'true');
      await pressKeys(second.app, 's');
      const question = await second.app.driver.wait(until.elementLocated(By.css('[data-tl-dialog="docx-losses"]')), 10000);
      const listed = await second.app.driver.executeScript('return [...document.querySelectorAll("[data-tl-loss-list] li")].map((li) => li.textContent)');
      assert.ok(listed.includes('2 of 2 text boxes in the document body would be lost'), `listed: ${listed}`);
      await shot(second.app, 'docx-restored-loss-question');
      await (await question.findElement(By.css('[data-tl-answer="cancel"]'))).click();
      assert.ok(await waitFor(async () => (await second.app.driver.findElements(By.css('[data-tl-dialog="docx-losses"]'))).length === 0, 5000), 'the question stayed open');
      assert.ok(readFileSync(extras).equals(before), 'the file was written over');
    } catch (error) {
      await screenshot(second.app.driver, 'docx-failure').catch(() => {});
      throw error;
    } finally {
      await second.app.quit();
    }
  });
});
