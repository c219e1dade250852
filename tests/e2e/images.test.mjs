// The image viewer in the real app: stepping through a folder with the arrow keys, editing a
// picture (crop, turn, brighten, a text layer, undo and redo) without the file changing, Save As a
// PNG copy, saving over the original, printing the edited picture, and every image type the app
// opens either shown or answered with the pane's error text (an SVG as a picture, its script never run).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { after, describe, test } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { launch, makeHome, pngPixel, removeHome, repoRoot, screenshot, stopDisplay, waitFor } from './harness.mjs';
import { activePath, pressKeys, tabPaths } from './tabs.mjs';

after(() => stopDisplay());

const fixtures = join(repoRoot, 'tests', 'fixtures', 'images');

function pngSize(path) {
  const data = readFileSync(path);
  assert.equal(data.toString('latin1', 1, 4), 'PNG', `${path} is no PNG`);
  return [data.readUInt32BE(16), data.readUInt32BE(20)];
}

// What the active image layer shows: its size badge, its place in the folder, its error text.
async function shown(app) {
  return JSON.parse(await app.driver.executeScript(`
    const layer = document.querySelector('[data-tl-layer][data-tl-active="true"]');
    const stage = layer?.querySelector('[data-tl-image-stage]');
    const picture = stage?.querySelector('[data-tl-image-box] img[data-tl-image-printable]');
    return JSON.stringify({
      path: layer?.getAttribute('data-tl-layer-path') ?? null,
      size: stage?.querySelector('[data-tl-image-size]')?.textContent ?? null,
      position: stage?.querySelector('[data-tl-image-position]')?.textContent ?? null,
      error: stage?.querySelector('[data-tl-image-error]')?.textContent ?? null,
      painted: !!picture && picture.complete && picture.naturalWidth > 0,
    });`));
}

async function waitShown(app, expected, what) {
  let last = null;
  const met = await waitFor(async () => {
    last = await shown(app);
    return Object.entries(expected).every(([key, value]) => last[key] === value);
  }, 15000);
  assert.ok(met, `${what}: ${JSON.stringify(last)}`);
}

// A button of the active image pane, by its title.
function button(app, title) {
  return app.driver.findElement(By.css(`[data-tl-layer][data-tl-active="true"] [data-tl-image-viewer] button[title="${title}"]`));
}

async function press(app, title) {
  await (await button(app, title)).click();
}

function layerText(app) {
  return app.driver.executeScript('return document.querySelector(\'[data-tl-layer][data-tl-active="true"] input[aria-label="Layer text"]\')?.value ?? null');
}

// The page's keys go to the page, not to a field or the stage.
async function keyOnPage(app, key) {
  await app.driver.executeScript('document.activeElement?.blur()');
  await app.driver.actions().sendKeys(key).perform();
}

const near = (actual, expected, slack = 3) => actual.every((value, i) => Math.abs(value - expected[i]) <= slack);

describe('image viewer', () => {
  test('steps through a folder, edits without touching the file, saves a copy and over the original, prints', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const folder = join(home.root, 'photos');
    const out = join(home.root, 'out');
    mkdirSync(folder, { recursive: true });
    mkdirSync(out, { recursive: true });
    const [a, b, c] = ['a.png', 'b.jpg', 'c.webp'].map((name) => join(folder, name));
    copyFileSync(join(fixtures, 'folder-a.png'), a);
    copyFileSync(join(fixtures, 'folder-b.jpg'), b);
    copyFileSync(join(fixtures, 'folder-c.webp'), c);
    const originals = new Map([a, b, c].map((path) => [path, readFileSync(path)]));
    const copy = join(out, 'a-edited.png');
    const printed = join(home.root, 'printed.pdf');

    const app = await launch({ home, args: [b], env: { TESSEL_E2E_SAVE_PATH: copy, TESSEL_E2E_PRINT_PATH: printed } });
    try {
      await waitShown(app, { path: b, size: '240 × 320', position: '2 / 3', painted: true }, 'the middle photo');

      // The arrow keys step through the folder in the same tab, without wrapping around.
      await keyOnPage(app, Key.ARROW_RIGHT);
      await waitShown(app, { path: c, size: '320 × 200', position: '3 / 3', painted: true }, 'after Right');
      await keyOnPage(app, Key.ARROW_RIGHT);
      await keyOnPage(app, Key.ARROW_LEFT);
      await keyOnPage(app, Key.ARROW_LEFT);
      await waitShown(app, { path: a, size: '400 × 300', position: '1 / 3', painted: true }, 'after Right at the end, then Left twice');
      assert.deepEqual(await tabPaths(app), [a]);
      await screenshot(app.driver, 'image-folder');

      // Crop to 16:9: 82 % of the width, centred.
      await press(app, 'Crop');
      await (await app.driver.findElement(By.css('[data-tl-image-tool-row] select[title="Crop aspect"]'))).sendKeys('16:9');
      assert.ok(await waitFor(async () => (await app.driver.findElements(By.css('[data-tl-image-crop] .ReactCrop__crop-selection'))).length === 1, 10000), 'no crop frame');
      await screenshot(app.driver, 'image-crop');
      await press(app, 'Apply crop');
      await waitShown(app, { size: '328 × 185' }, 'after the crop');

      // A quarter turn to the right, then brighter by five steps of the slider.
      await press(app, 'Rotate right');
      await press(app, 'Adjust');
      const brightness = await app.driver.findElement(By.css('input[data-tl-image-adjust="brightness"]'));
      await brightness.click();
      await app.driver.executeScript('arguments[0].value = 100; arguments[0].focus();', brightness);
      for (let i = 0; i < 5; i += 1) await brightness.sendKeys(Key.ARROW_RIGHT);
      assert.equal(await brightness.getAttribute('value'), '105');
      // Keys on the slider do not step to another picture.
      assert.equal((await shown(app)).path, a);

      // A text layer, typed into; undo takes back the last key, redo puts it back.
      await press(app, 'Add text');
      assert.ok(await waitFor(async () => (await app.driver.findElements(By.css('[data-tl-image-text-layer] canvas'))).length > 0, 10000), 'no text overlay');
      const field = await app.driver.findElement(By.css('input[aria-label="Layer text"]'));
      assert.equal(await field.getAttribute('value'), 'Text');
      await field.sendKeys(Key.END, Key.BACK_SPACE, Key.BACK_SPACE, Key.BACK_SPACE, Key.BACK_SPACE, 'Hi');
      assert.equal(await layerText(app), 'Hi');
      await press(app, 'Undo last edit');
      assert.equal(await layerText(app), 'H');
      await press(app, 'Redo edit');
      assert.equal(await layerText(app), 'Hi');
      await screenshot(app.driver, 'image-edited');

      // Nothing reached the disk; the tab is marked edited.
      for (const [path, bytes] of originals) assert.ok(readFileSync(path).equals(bytes), `${path} changed before saving`);
      assert.equal(await app.driver.findElement(By.css(`[data-tl-tab="${a}"]`)).getAttribute('data-tl-dirty'), 'true');

      // Save As a PNG: the turned crop, brighter, and the original untouched.
      await pressKeys(app, 's', { shift: true });
      assert.ok(await waitFor(() => existsSync(copy) && statSync(copy).size > 0, 15000), 'the copy was not written');
      assert.deepEqual(pngSize(copy), [185, 328]);
      // Turned right: the bottom-left quarter (blue) is now top left, the top-left one (red) top right;
      // every colour 5 % brighter.
      const corner = (x, y) => pngPixel(copy, x, y);
      assert.ok(near(corner(5, 5), [0x32 * 1.05, 0x50 * 1.05, 0xc8 * 1.05]), `top left: ${corner(5, 5)}`);
      assert.ok(near(corner(179, 5), [0xc8 * 1.05, 0x32 * 1.05, 0x32 * 1.05]), `top right: ${corner(179, 5)}`);
      assert.ok(near(corner(179, 322), [0x32 * 1.05, 0xb4 * 1.05, 0x32 * 1.05]), `bottom right: ${corner(179, 322)}`);
      // The text layer is drawn too: white letters around the middle.
      const middle = [];
      for (let y = 124; y <= 204; y += 5) for (let x = 52; x <= 132; x += 5) middle.push(corner(x, y));
      assert.ok(middle.some((rgb) => rgb.every((value) => value > 235)), 'no text in the middle of the copy');
      for (const [path, bytes] of originals) assert.ok(readFileSync(path).equals(bytes), `${path} changed by Save As`);
      assert.ok(await waitFor(async () => (await activePath(app)) === copy, 10000), 'the copy did not take over the tab');
      await waitShown(app, { path: copy, size: '185 × 328', painted: true }, 'the copy');

      // Save over the original: a quarter turn to the left, written in place as a PNG.
      await app.call('e2e_drop', { paths: [a] });
      await waitShown(app, { path: a, size: '400 × 300', painted: true }, 'the original again');
      await press(app, 'Rotate left');
      await pressKeys(app, 's');
      assert.ok(await waitFor(() => !readFileSync(a).equals(originals.get(a)), 15000), 'the original was not saved');
      assert.deepEqual(pngSize(a), [300, 400]);
      // The pane shows the file as written, with no edits left to apply twice.
      await waitShown(app, { path: a, size: '300 × 400', painted: true }, 'the saved original');
      assert.equal(await app.driver.findElement(By.css(`[data-tl-tab="${a}"]`)).getAttribute('data-tl-dirty'), 'false');
      assert.deepEqual(readdirSync(folder).sort(), ['a.png', 'b.jpg', 'c.webp']);
      assert.ok(readFileSync(b).equals(originals.get(b)) && readFileSync(c).equals(originals.get(c)), 'a sibling changed');

      // Print: the picture as an exported PNG, alone on paper.
      await press(app, 'Rotate right');
      await pressKeys(app, 'p');
      assert.ok(await waitFor(() => existsSync(printed) && readFileSync(printed).subarray(-16).toString('latin1').includes('%%EOF'), 60000, 200), 'nothing was printed');
      const images = spawnSync('pdfimages', ['-list', printed], { encoding: 'utf8' });
      assert.equal(images.status, 0, images.stderr);
      const sizes = images.stdout.split('\n').slice(2).filter(Boolean).map((line) => line.trim().split(/\s+/).slice(3, 5).join('×'));
      assert.deepEqual(sizes, ['400×300'], `images on paper: ${images.stdout}`);
      const words = spawnSync('pdftotext', [printed, '-'], { encoding: 'utf8' }).stdout.trim();
      assert.equal(words, '', 'text of the window is on paper');
      // The first page as a picture, for a person to look at.
      const output = join(repoRoot, 'tests', 'e2e', 'output');
      spawnSync('pdftoppm', ['-png', '-r', '40', '-f', '1', '-l', '1', '-singlefile', printed, join(output, 'image-print-page')]);
    } catch (error) {
      await screenshot(app.driver, 'image-failure');
      throw error;
    } finally {
      await app.quit();
    }
  });

  test('every image type opens as a picture or says it cannot be shown; an SVG never runs its script', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const names = ['quad.png', 'quad.jpg', 'quad.webp', 'quad.gif', 'quad.bmp', 'quad.svg', 'quad.avif', 'quad.ico', 'damaged.png'];
    // One folder per file, so that each opens in a tab of its own.
    const paths = names.map((name, i) => {
      const dir = join(home.root, `f${i}`);
      mkdirSync(dir);
      copyFileSync(join(fixtures, name), join(dir, name));
      return join(dir, name);
    });

    const app = await launch({ home, args: paths });
    try {
      assert.ok(await waitFor(async () => (await tabPaths(app)).length === paths.length, 20000), `tabs: ${await tabPaths(app)}`);
      const seen = {};
      for (const path of paths) {
        await (await app.driver.findElement(By.css(`[data-tl-tab="${path}"] button`))).click();
        let last = null;
        await waitFor(async () => {
          last = await shown(app);
          return last.path === path && (last.painted || last.error !== null);
        }, 10000);
        seen[path.split('/').pop()] = last.error !== null ? 'error' : last.size;
      }
      const expected = {
        'quad.png': '64 × 48',
        'quad.jpg': '64 × 48',
        'quad.webp': '64 × 48',
        'quad.gif': '64 × 48',
        'quad.bmp': '64 × 48',
        'quad.svg': '64 × 48',
        'quad.avif': '64 × 48',
        'quad.ico': '32 × 32',
        'damaged.png': 'error',
      };
      assert.deepEqual(seen, expected);
      await screenshot(app.driver, 'image-damaged');
      // The SVG was a picture: its script had no document to run in.
      assert.deepEqual(
        await app.driver.executeScript('return [window.tesselSvgRan ?? null, document.title.includes("svg script ran")]'),
        [null, false],
      );
    } catch (error) {
      await screenshot(app.driver, 'image-failure');
      throw error;
    } finally {
      await app.quit();
    }
  });

  test('a save the export refuses writes nothing and says why', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const folder = join(home.root, 'big');
    mkdirSync(folder);
    const file = join(folder, 'plain.png');
    copyFileSync(join(fixtures, 'plain-1000x800.png'), file);
    const original = readFileSync(file);

    const app = await launch({ home, args: [file] });
    try {
      await waitShown(app, { path: file, size: '1000 × 800', painted: true }, 'the picture');
      // Eight times the size: 8000 × 6400 pixels, more than an export may have.
      await press(app, 'Export size');
      await (await app.driver.findElement(By.css('[data-tl-image-tool-row] select[aria-label="Export size"]'))).sendKeys('percent');
      const value = await app.driver.findElement(By.css('[data-tl-image-tool-row] input[aria-label="Export percent"]'));
      await value.sendKeys(Key.BACK_SPACE, Key.BACK_SPACE, Key.BACK_SPACE, '800', Key.ENTER);
      await press(app, 'Rotate right');
      await pressKeys(app, 's');
      const dialog = async () => app.driver.executeScript('return document.querySelector("[role=dialog], [role=alertdialog]")?.textContent ?? ""');
      assert.ok(await waitFor(async () => (await dialog()).includes('image export is too large (51,200,000 pixels)'), 10000), `dialog: ${await dialog()}`);
      await screenshot(app.driver, 'image-too-large');
      assert.ok(readFileSync(file).equals(original), 'the file changed');
      assert.deepEqual(readdirSync(folder), ['plain.png']);
      assert.equal(await app.driver.findElement(By.css(`[data-tl-tab="${file}"]`)).getAttribute('data-tl-dirty'), 'true');
    } catch (error) {
      await screenshot(app.driver, 'image-failure');
      throw error;
    } finally {
      await app.quit();
    }
  });
});
