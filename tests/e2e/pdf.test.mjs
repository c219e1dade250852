// The PDF viewer in the real app: a six-page sample with text, an outline and links opens with its
// first page drawn; the page field, zoom, fit and rotation work; a search steps through matches on
// several pages; links go inside the document or out through the system (web and mail only); the
// thumbnails and the outline move the view; the page and zoom come back when the tab is closed and
// reopened; printing gives the document's pages; an encrypted file asks for its password; JPEG 2000
// and JBIG2 images decode.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { chmodSync, copyFileSync, existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, describe, test } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { launch, makeHome, removeHome, repoRoot, screenshot, stopDisplay, waitFor } from './harness.mjs';
import { activePath, pressKeys, tabPaths } from './tabs.mjs';

after(() => stopDisplay());

const FIXTURES = join(repoRoot, 'tests', 'fixtures', 'pdf');
const LAYER = '[data-tl-layer][data-tl-active="true"]';

/** What the active PDF viewer shows: its page and zoom fields, the page count, and the page whose frame is at the top. */
function viewer(app) {
  return app.driver
    .executeScript(
      `const layer = document.querySelector('${LAYER}');
       const root = layer?.querySelector('[data-tl-pdf-viewer]');
       if (!root) return null;
       const scroller = root.querySelector('[data-tl-pdf-scroller]');
       const frames = [...root.querySelectorAll('[data-pdf-frame]')];
       const top = scroller.getBoundingClientRect().top;
       const atTop = frames.find((f) => Math.abs(f.getBoundingClientRect().top - top) < 2);
       const drawn = frames.filter((f) => f.querySelector('canvas')).map((f) => Number(f.dataset.pdfPage));
       return JSON.stringify({
         ready: root.dataset.tlPdfReady === 'true',
         page: root.querySelector('input[aria-label="Page number"]').value,
         zoom: root.querySelector('input[aria-label="Zoom percentage"]').value,
         count: root.querySelector('[data-tl-pdf-page-count]').textContent,
         atTop: atTop ? Number(atTop.dataset.pdfPage) : null,
         drawn,
         frames: frames.length,
         first: frames[0] ? { w: frames[0].offsetWidth, h: frames[0].offsetHeight } : null,
       });`,
    )
    .then((text) => (text ? JSON.parse(text) : null));
}

async function until(app, check, what, timeoutMs = 10000) {
  let last = null;
  const met = await waitFor(async () => {
    last = await viewer(app);
    return last !== null && check(last);
  }, timeoutMs);
  assert.ok(met, `${what}: ${JSON.stringify(last)}`);
  return last;
}

async function field(app, label, text) {
  const input = await app.driver.findElement(By.css(`${LAYER} input[aria-label="${label}"]`));
  await input.click();
  await input.sendKeys(Key.END, ...Array(6).fill(Key.BACK_SPACE), text, Key.ENTER);
}

async function press(app, title) {
  await (await app.driver.findElement(By.css(`${LAYER} button[title="${title}"]`))).click();
}

/** The text of the active search mark and the page it is on. */
function activeMark(app) {
  return app.driver.executeScript(
    `const marks = [...document.querySelectorAll('${LAYER} .textLayer mark')];
     const active = marks.find((m) => m.style.background.includes('240'));
     return active ? JSON.stringify({ text: active.textContent, page: Number(active.closest('[data-pdf-frame]').dataset.pdfPage) }) : null;`,
  ).then((text) => (text ? JSON.parse(text) : null));
}

function counter(app) {
  return app.driver.executeScript('return document.querySelector("[data-tl-find-counter]")?.textContent?.trim() ?? null');
}

/** The colour at a fraction of the first page's canvas. */
function canvasColour(app, fx, fy) {
  return app.driver.executeScript(
    `const canvas = document.querySelector('${LAYER} [data-pdf-frame] canvas');
     if (!canvas) return null;
     const d = canvas.getContext('2d').getImageData(Math.floor(canvas.width * arguments[0]), Math.floor(canvas.height * arguments[1]), 1, 1).data;
     return [d[0], d[1], d[2]];`,
    fx,
    fy,
  );
}

function run(command, args) {
  const result = spawnSync(command, args, { encoding: 'utf8' });
  assert.equal(result.status, 0, `${command} ${args.join(' ')} failed: ${result.stderr}`);
  return result.stdout;
}

describe('the PDF viewer', () => {
  test('reads, moves, zooms, searches, follows links, remembers its place and prints', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const sample = join(home.root, 'docs', 'sample.pdf');
    mkdirSync(join(home.root, 'docs'), { recursive: true });
    writeFileSync(sample, readFileSync(join(FIXTURES, 'sample.pdf')));
    const printed = join(home.root, 'printed.pdf');
    // The system's opener, replaced: it writes down what it was asked to open.
    const bin = join(home.root, 'bin');
    const opened = join(home.root, 'opened.txt');
    mkdirSync(bin);
    writeFileSync(join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
    chmodSync(join(bin, 'xdg-open'), 0o755);

    const app = await launch({ home, args: [sample], env: { TESSEL_E2E_PRINT_PATH: printed, PATH: `${bin}:${process.env.PATH}` } });
    try {
      // The first page shows, drawn sharp: as many canvas pixels as screen pixels.
      let now = await until(app, (v) => v.ready && v.drawn.includes(1), 'the first page was not drawn', 20000);
      assert.equal(now.count, '/ 6');
      assert.equal(now.frames, 6);
      const sharp = await app.driver.executeScript(
        `const c = document.querySelector('${LAYER} [data-pdf-frame] canvas'); return c.width / (c.getBoundingClientRect().width * devicePixelRatio);`,
      );
      assert.ok(Math.abs(sharp - 1) < 0.01, `the canvas is drawn at ${sharp} of the screen's pixels`);
      const fitWidth = Number(now.zoom);
      await screenshot(app.driver, 'pdf-first-page');

      // The page field: 3 goes to page 3; 9 shakes and stays.
      await field(app, 'Page number', '3');
      now = await until(app, (v) => v.page === '3' && v.atTop === 3, 'page 3 is not at the top');
      await field(app, 'Page number', '9');
      assert.ok(await waitFor(() => app.driver.executeScript(`return !!document.querySelector('${LAYER} input[aria-label="Page number"].tl-shake')`), 2000), 'the page field did not shake');
      now = await until(app, (v) => v.page === '3' && v.atTop === 3, 'a page beyond the end moved the view');

      // Zoom in by a step, then fit to width again; page 3 stays in view.
      await press(app, 'Zoom in');
      now = await until(app, (v) => Number(v.zoom) === fitWidth + 15 && v.drawn.includes(3), 'zooming in did not add 15 %');
      assert.equal(now.page, '3');
      await press(app, 'Fit to width');
      now = await until(app, (v) => Number(v.zoom) === fitWidth, 'fit to width did not come back');

      // Rotate right: the A5 page lies on its side; rotate back.
      const upright = now.first;
      await press(app, 'Rotate right');
      now = await until(app, (v) => v.first.w > v.first.h, 'the page did not turn');
      await screenshot(app.driver, 'pdf-rotated');
      await press(app, 'Rotate left');
      now = await until(app, (v) => v.first.w === upright.w, 'the page did not turn back');

      // Search: four matches on pages 2, 4 and 5, stepped through across pages.
      await pressKeys(app, 'f');
      const query = await app.driver.findElement(By.css('input[aria-label="Find text"]'));
      await query.sendKeys('quokka');
      assert.ok(await waitFor(async () => (await counter(app)) === '1 / 4', 10000), `counter: ${await counter(app)}`);
      assert.ok(await waitFor(async () => (await activeMark(app))?.page === 2, 5000), `first match: ${JSON.stringify(await activeMark(app))}`);
      await query.sendKeys(Key.ENTER);
      assert.ok(await waitFor(async () => (await counter(app)) === '2 / 4' && (await activeMark(app))?.page === 4, 5000), `second match: ${JSON.stringify(await activeMark(app))}`);
      await screenshot(app.driver, 'pdf-search');
      await query.sendKeys(Key.ENTER, Key.ENTER);
      assert.ok(await waitFor(async () => (await counter(app)) === '4 / 4' && (await activeMark(app))?.page === 5, 5000), `fourth match: ${JSON.stringify(await activeMark(app))}`);
      await query.sendKeys(Key.ESCAPE);
      assert.ok(await waitFor(() => app.driver.executeScript(`return document.querySelectorAll('${LAYER} .textLayer mark').length === 0`), 5000), 'marks stayed after closing find');

      // Links on page 1: the appendix link goes to page 6; web and mail links go to the system, ftp does not.
      await field(app, 'Page number', '1');
      await until(app, (v) => v.atTop === 1, 'page 1 is not at the top');
      const link = (selector) => app.driver.wait(async () => (await app.driver.findElements(By.css(`${LAYER} [data-pdf-page="1"] .annotationLayer ${selector}`)))[0], 10000);
      await (await link('a[title="ftp://files.example.org/archive"]')).click();
      await (await link('a[title="https://example.org/tessel"]')).click();
      await (await link('a[title="mailto:reader@example.org"]')).click();
      assert.ok(await waitFor(() => existsSync(opened) && readFileSync(opened, 'utf8').split('\n').filter(Boolean).length === 2, 5000), 'the system was not asked to open the links');
      assert.deepEqual(readFileSync(opened, 'utf8').split('\n').filter(Boolean), ['https://example.org/tessel', 'mailto:reader@example.org']);
      const internal = await app.driver.findElements(By.css(`${LAYER} [data-pdf-page="1"] .annotationLayer [data-internal-link] a`));
      assert.ok(internal.length >= 2, `internal links: ${internal.length}`);
      await internal[1].click();
      now = await until(app, (v) => v.page === '6' && v.atTop === 6, 'the appendix link did not go to page 6');

      // Thumbnails: a picture for the pages in view; a click goes to its page.
      await press(app, 'Page thumbnails');
      assert.ok(await waitFor(() => app.driver.executeScript(`return !!document.querySelector('${LAYER} [data-tl-pdf-thumb="2"] canvas')`), 10000), 'no thumbnail was drawn');
      await (await app.driver.findElement(By.css(`${LAYER} [data-tl-pdf-thumb="2"]`))).click();
      now = await until(app, (v) => v.page === '2' && v.atTop === 2, 'the thumbnail did not go to page 2');
      await screenshot(app.driver, 'pdf-thumbnails');

      // The outline: its sections in a tree; "Harbour" goes to page 4.
      await press(app, 'Outline (bookmarks)');
      const harbour = await app.driver.findElement(By.xpath(`//*[@data-tl-pdf-outline]//button[contains(., "Harbour")]`));
      await harbour.click();
      now = await until(app, (v) => v.page === '4' && v.atTop === 4, 'the outline did not go to page 4');
      await screenshot(app.driver, 'pdf-outline');

      // The place comes back: page 5 at 130 %, then the tab is closed and reopened.
      await field(app, 'Zoom percentage', '130');
      now = await until(app, (v) => v.zoom === '130' && v.drawn.length > 0, 'the zoom field did not zoom');
      await field(app, 'Page number', '5');
      now = await until(app, (v) => v.page === '5' && v.atTop === 5, 'page 5 is not at the top');
      await new Promise((resolve) => setTimeout(resolve, 700));
      await pressKeys(app, 'w');
      assert.ok(await waitFor(async () => !(await tabPaths(app)).includes(sample), 5000), 'Ctrl+W did not close the tab');
      await pressKeys(app, 't', { shift: true });
      assert.ok(await waitFor(async () => (await activePath(app)) === sample, 10000), 'the tab did not come back');
      now = await until(app, (v) => v.ready && v.page === '5' && v.zoom === '130' && v.atTop === 5 && v.drawn.includes(5), 'the page and zoom did not come back', 15000);

      // Printing gives the document's six pages, at the size of the first.
      await pressKeys(app, 'p');
      assert.ok(await waitFor(() => existsSync(printed) && statSync(printed).size > 0 && readFileSync(printed).subarray(-16).toString('latin1').includes('%%EOF'), 60000, 200), 'nothing was printed');
      copyFileSync(printed, join(repoRoot, 'tests', 'e2e', 'output', 'pdf-printed.pdf'));
      const info = run('pdfinfo', [printed]);
      assert.equal(Number(/^Pages:\s+(\d+)/m.exec(info)?.[1]), 6, info);
      // Every sheet carries its page as a picture: some ink, and not the same picture twice.
      const sheets = [];
      for (let n = 1; n <= 6; n += 1) {
        const gray = spawnSync('pdftoppm', ['-gray', '-r', '60', '-f', String(n), '-l', String(n), printed], { maxBuffer: 1 << 24 }).stdout;
        const pixels = gray.subarray(gray.length - (() => { const [, w, h] = /^P5\s+(\d+)\s+(\d+)/.exec(gray.toString('latin1', 0, 40)); return w * h; })());
        sheets.push(pixels);
        assert.ok(pixels.filter((value) => value < 128).length > 200, `sheet ${n} is blank`);
      }
      assert.ok(!sheets[1].equals(sheets[3]), 'pages 2 and 4 printed the same');
      run('pdftoppm', ['-png', '-r', '40', '-f', '4', '-l', '4', '-singlefile', printed, join(repoRoot, 'tests', 'e2e', 'output', 'pdf-printed-page-4')]);
    } catch (error) {
      await screenshot(app.driver, 'pdf-failure').catch(() => {});
      throw error;
    } finally {
      await app.quit();
    }
  });

  test('an encrypted file asks for its password; JPEG 2000 and JBIG2 images decode', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    mkdirSync(join(home.root, 'docs'), { recursive: true });
    const copy = (name) => {
      const path = join(home.root, 'docs', name);
      writeFileSync(path, readFileSync(join(FIXTURES, name)));
      return path;
    };
    const locked = copy('locked.pdf');
    const jpx = copy('jpx.pdf');
    const jbig2 = copy('jbig2.pdf');

    const app = await launch({ home, args: [locked] });
    try {
      const dialogText = () => app.driver.executeScript('return document.querySelector("[data-tl-dialog=\\"pdf-password\\"] [data-tl-pdf-password-text]")?.textContent ?? null');
      assert.ok(await waitFor(async () => (await dialogText()) === 'This PDF is password-protected.', 20000), `dialog: ${await dialogText()}`);
      const password = () => app.driver.findElement(By.css('input[aria-label="PDF password"]'));
      await (await password()).sendKeys('wrong-guess', Key.ENTER);
      assert.ok(await waitFor(async () => (await dialogText()) === 'Incorrect password. Try again.', 10000), `after a wrong password: ${await dialogText()}`);
      await screenshot(app.driver, 'pdf-password');
      await (await password()).sendKeys('tessel-secret', Key.ENTER);
      await until(app, (v) => v.ready && v.count === '/ 6' && v.drawn.includes(1), 'the right password did not open the file', 15000);

      await app.call('e2e_drop', { paths: [jpx] });
      assert.ok(await waitFor(async () => (await activePath(app)) === jpx, 10000), 'the JPEG 2000 file did not open');
      await until(app, (v) => v.ready && v.drawn.includes(1), 'the JPEG 2000 page was not drawn', 15000);
      // img2pdf centres the 64-point picture on the page: red on the left, blue on the right.
      const red = await canvasColour(app, 0.45, 0.5);
      const blue = await canvasColour(app, 0.55, 0.5);
      assert.ok(red[0] > 150 && red[2] < 80, `left half: ${red}`);
      assert.ok(blue[2] > 150 && blue[0] < 80, `right half: ${blue}`);

      await app.call('e2e_drop', { paths: [jbig2] });
      assert.ok(await waitFor(async () => (await activePath(app)) === jbig2, 10000), 'the JBIG2 file did not open');
      await until(app, (v) => v.ready && v.drawn.includes(1), 'the JBIG2 page was not drawn', 15000);
      // A black ring: dark on the ring, white in its hole and outside it.
      const ring = await canvasColour(app, (60 + 300 * 12 / 64) / 420, 1 - (200 + 300 * 52 / 64) / 595);
      const hole = await canvasColour(app, (60 + 150) / 420, 1 - (200 + 150) / 595);
      const outside = await canvasColour(app, 0.05, 0.05);
      assert.ok(ring.every((c) => c < 60), `ring: ${ring}`);
      assert.ok(hole.every((c) => c > 200) && outside.every((c) => c > 200), `hole ${hole}, outside ${outside}`);
      await screenshot(app.driver, 'pdf-jbig2');
    } catch (error) {
      await screenshot(app.driver, 'pdf-failure').catch(() => {});
      throw error;
    } finally {
      await app.quit();
    }
  });
});
