// Printing in the real app: Ctrl+P on a text document gives its whole text, over as many pages
// as it needs, and a document printed as shown gives its layer; neither has anything of the window
// around it. The test-only print target writes the print to a PDF, which poppler's tools read back.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { after, describe, test } from 'node:test';
import { launch, makeHome, removeHome, repoRoot, stopDisplay, waitFor, writeFixture } from './harness.mjs';
import { activePath, editorShown, pressKeys } from './tabs.mjs';

after(() => stopDisplay());

const FIRST = 'Opening line of the printed sample: 001';
const LAST = 'Closing line of the printed sample: the very end';
const LINES = 320;
const LONG_AT = 150;
// One line far wider than a page: distinct tokens, so each one can be looked for on paper.
const longTokens = Array.from({ length: 240 }, (_, i) => `seg${String(i + 1).padStart(3, '0')}`);

function sampleText() {
  const lines = [FIRST];
  for (let n = 2; n < LINES; n += 1) {
    lines.push(n === LONG_AT ? longTokens.join(' ') : `Numbered line ${String(n).padStart(3, '0')} of the sample, plain prose to fill the page.`);
  }
  lines.push(LAST);
  return `${lines.join('\n')}\n`;
}

function run(command, args) {
  const result = spawnSync(command, args, { encoding: 'utf8' });
  assert.equal(result.status, 0, `${command} ${args.join(' ')} failed: ${result.stderr}`);
  return result.stdout;
}

// The PDF is complete once its trailer is written.
async function waitForPdf(path) {
  const done = () => existsSync(path) && statSync(path).size > 0 && readFileSync(path).subarray(-16).toString('latin1').includes('%%EOF');
  return waitFor(done, 60000, 200);
}

// What the window's own parts show on screen, in words of three letters or more.
async function chromeWords(app) {
  const text = await app.driver.executeScript(`
    const parts = ['[data-tl-sidebar]', '[data-tl-title-bar]', '[data-tl-status-bar]'];
    return parts.map((selector) => document.querySelector(selector)?.innerText ?? '').join('\\n');`);
  return [...new Set(text.split(/[^\p{L}]+/u).filter((word) => word.length >= 3))];
}

// None of the chrome's texts is on paper. Words the document has itself (the file name shares
// some) say nothing about the chrome and are not looked for.
function assertNoChrome(printed, onScreen, documentText) {
  const wordsOf = (value) => new Set(value.toLowerCase().split(/[^\p{L}]+/u));
  const own = wordsOf(documentText);
  const chrome = [...onScreen, 'Settings', 'Minimize', 'Maximize', 'Close'].filter((word) => !own.has(word.toLowerCase()));
  assert.ok(chrome.length >= 8, `too few chrome texts to look for: ${chrome.join(' ')}`);
  const printedWords = wordsOf(printed);
  assert.deepEqual(chrome.filter((word) => printedWords.has(word.toLowerCase())), [], 'texts of the window are printed');
}

describe('printing', () => {
  test('Ctrl+P prints the whole text over several pages, without the window around it', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const file = writeFixture(home.root, 'docs/print-sample.txt', sampleText());
    const target = join(home.root, 'printed.pdf');

    const app = await launch({ home, args: [file], env: { TESSEL_E2E_PRINT_PATH: target } });
    try {
      assert.ok(await waitFor(async () => (await activePath(app)) === file, 20000), 'the sample did not become active');
      assert.ok(await editorShown(app, file), 'the sample is not shown');

      // The chrome is on screen, with the texts that must stay off paper.
      const onScreen = await chromeWords(app);
      for (const word of ['Documents', 'autosave', 'words']) {
        assert.ok(onScreen.some((shown) => shown.toLowerCase() === word.toLowerCase()), `the chrome does not show "${word}": ${onScreen.join(' ')}`);
      }
      // The editor draws only the lines in view: the last line is not in the page yet.
      const drawn = await app.driver.executeScript('return document.querySelector(".cm-content")?.textContent ?? ""');
      assert.ok(!drawn.includes(LAST), 'the whole sample is drawn on screen; it is too short to test printing');

      await pressKeys(app, 'p');
      assert.ok(await waitForPdf(target), 'no PDF was printed');

      const pages = Number(/^Pages:\s+(\d+)/m.exec(run('pdfinfo', [target]))?.[1]);
      assert.ok(pages > 1, `the print has ${pages} page(s)`);
      const text = run('pdftotext', ['-layout', target, '-']);
      const flat = text.replace(/\s+/g, ' ');
      assert.ok(flat.includes(FIRST), 'the first line is not printed');
      assert.ok(flat.includes(LAST), 'the last line is not printed');
      for (let n = 2; n < LINES; n += 1) {
        if (n === LONG_AT) continue;
        assert.ok(flat.includes(`Numbered line ${String(n).padStart(3, '0')} of the sample`), `line ${n} is not printed`);
      }
      const printedTokens = new Set(text.split(/\s+/));
      const missing = longTokens.filter((token) => !printedTokens.has(token));
      assert.deepEqual(missing, [], 'parts of the long line are cut off');

      assertNoChrome(text, onScreen, sampleText());

      // The print and its first page as an image, for a person to look at.
      const output = join(repoRoot, 'tests', 'e2e', 'output');
      mkdirSync(output, { recursive: true });
      copyFileSync(target, join(output, 'print.pdf'));
      rmSync(join(output, 'print-page.png'), { force: true });
      run('pdftoppm', ['-png', '-r', '50', '-f', '1', '-l', '1', '-singlefile', target, join(output, 'print-page')]);
      assert.ok(existsSync(join(output, 'print-page.png')), 'the first page did not render');

      // The webview reports the end of printing: the print host is gone and the window is as before.
      const hostGone = () => app.driver.executeScript(
        'return !document.querySelector("[data-tl-print-host]") && !document.body.hasAttribute("data-tl-print-active")',
      );
      assert.ok(await waitFor(hostGone, 10000), 'the print host stayed after printing');
      assert.ok(await editorShown(app, file), 'the sample is no longer shown');
    } finally {
      await app.quit();
    }
  });

  test('a document printed as shown puts its layer on paper, without the window around it', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    // A picture the webview cannot decode leaves the image viewer nothing to print: it shows its
    // error text, and printing prints the page.
    const file = writeFixture(home.root, 'docs/picture.png', Buffer.concat([
      Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJ', 'base64'),
      Buffer.from('the rest of this picture is missing'),
    ]));
    const target = join(home.root, 'printed.pdf');

    const app = await launch({ home, args: [file], env: { TESSEL_E2E_PRINT_PATH: target } });
    try {
      const placeholder = () => app.driver.executeScript(
        'return document.querySelector("[data-tl-layer][data-tl-active=\\"true\\"] [data-tl-image-error]")?.innerText ?? ""',
      );
      assert.ok(await waitFor(async () => /can't be shown/.test(await placeholder()), 20000), 'the error text is not shown');
      const shown = await placeholder();
      const onScreen = await chromeWords(app);

      await pressKeys(app, 'p');
      assert.ok(await waitForPdf(target), 'no PDF was printed');
      const text = run('pdftotext', ['-layout', target, '-']);
      assert.match(text.replace(/\s+/g, ' '), /This image can't be shown/);
      assertNoChrome(text, onScreen, shown);
    } finally {
      await app.quit();
    }
  });
});
