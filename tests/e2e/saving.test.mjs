// Saving in the real app: Ctrl+S writes in place and keeps a file's encoding, Save As turns a draft
// into a file, unsaved text survives a crash, the tabs come back after a restart, and unsaved work
// is carried across an installer restart (--prepare-setup, then --restore-setup).
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, describe, test } from 'node:test';
import { By, Key, until } from 'selenium-webdriver';
import { makeHome, removeHome, runDirect, screenshot, stopDisplay, waitFor, writeFixture } from './harness.mjs';
import { appPids, start } from './processes.mjs';
import { activePath, editorShown, layerText, pressKeys, tab, tabPaths, typeAtEnd } from './tabs.mjs';

after(() => stopDisplay());

async function newDraft(app, text) {
  const before = (await tabPaths(app)).length;
  await app.driver.findElement(By.css('body')).click();
  await pressKeys(app, 'n');
  assert.ok(await waitFor(async () => (await tabPaths(app)).length === before + 1, 5000), 'no new draft');
  const path = await activePath(app);
  assert.match(path, /^untitled:\d+$/);
  await typeAtEnd(app, path, text);
  return path;
}

const dirtyMark = async (app, path) => app.driver.findElement(tab(path)).getAttribute('data-tl-dirty');

describe('saving', () => {
  test('Ctrl+S writes in place without leftovers and keeps a Windows-1252 file in its encoding', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const folder = join(home.root, 'docs');
    const plain = writeFixture(home.root, 'docs/plain.txt', 'plain first line\n');
    const latinBytes = Buffer.from('caf\u00e9 cr\u00e8me br\u00fbl\u00e9e\n', 'latin1');
    const latin = writeFixture(home.root, 'docs/latin.txt', latinBytes);

    const { app } = await start(home, { args: [plain, latin] });
    try {
      await app.driver.wait(until.elementLocated(tab(latin)), 20000);
      assert.ok(await waitFor(async () => (await layerText(app, latin))?.includes('crème'), 10000), 'latin.txt is not shown decoded');

      await typeAtEnd(app, latin, 'd\u00e9j\u00e0 vu');
      assert.ok(await waitFor(async () => (await dirtyMark(app, latin)) === 'true', 5000), 'no dirty mark');
      await pressKeys(app, 's');
      const expected = Buffer.concat([latinBytes, Buffer.from('d\u00e9j\u00e0 vu', 'latin1')]);
      assert.ok(await waitFor(() => readFileSync(latin).equals(expected), 10000), `latin.txt on disk: ${readFileSync(latin).toString('hex')}`);
      assert.ok(await waitFor(async () => (await dirtyMark(app, latin)) === 'false', 5000), 'still marked edited');

      await (await app.driver.findElement(By.css(`[data-tl-tab="${plain}"] button`))).click();
      await typeAtEnd(app, plain, 'second line');
      await pressKeys(app, 's');
      assert.ok(await waitFor(() => readFileSync(plain, 'utf8') === 'plain first line\nsecond line', 10000), 'plain.txt was not saved');
      assert.ok(await waitFor(async () => (await app.driver.findElement(By.css('body')).getText()).includes('Saved plain.txt'), 3000), 'no "Saved" toast');
      await screenshot(app.driver, 'saving-saved');

      // The app's own writes are not taken for changes made by another program.
      await new Promise((resolve) => setTimeout(resolve, 1000));
      assert.equal((await app.driver.findElements(By.css('[role="alertdialog"]'))).length, 0);
      assert.match(await layerText(app, plain), /second line/);
      // A save writes through a temporary file and renames it; nothing of that may stay behind.
      assert.deepEqual(readdirSync(folder).sort(), ['latin.txt', 'plain.txt']);
    } catch (error) {
      await screenshot(app.driver, 'saving-failure');
      throw error;
    } finally {
      await app.quit();
    }
  });

  test('a long text is editable at once: keys typed while its end is still coming act on the whole file', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const lines = Array.from({ length: 40000 }, (_, n) => `line ${n} of a long file, with some words to wrap around\n`).join('');
    const long = writeFixture(home.root, 'long.txt', lines);
    assert.ok(lines.length > 1_000_000);

    const { app } = await start(home, { args: [long] });
    try {
      // The first keys go in the moment the editor shows, from within the page: a WebDriver round
      // trip would come after the whole text is in.
      const early = await app.driver.executeAsyncScript(
        `const [selector, done] = arguments;
         const typeWhenShown = () => {
           const content = document.querySelector(selector);
           if (!content) return requestAnimationFrame(typeWhenShown);
           const scroller = content.closest('.cm-scroller');
           const heightBefore = scroller.scrollHeight;
           content.focus();
           content.dispatchEvent(new KeyboardEvent('keydown', { key: 'End', code: 'End', keyCode: 35, ctrlKey: true, bubbles: true, cancelable: true }));
           document.execCommand('insertText', false, 'LAST');
           requestAnimationFrame(() => done({ heightBefore, heightAfter: scroller.scrollHeight }));
         };
         typeWhenShown();`,
        `[data-tl-layer-path="${long}"] .cm-content`,
      );
      // The editor showed the first part of the text, and the key brought the rest in before it acted.
      assert.ok(early.heightAfter > 10 * early.heightBefore, `document heights ${JSON.stringify(early)}`);
      assert.ok(await waitFor(async () => (await dirtyMark(app, long)) === 'true', 10000), 'no dirty mark');
      await (await app.driver.findElement(By.css(`[data-tl-layer-path="${long}"] .cm-content`))).click();
      await pressKeys(app, Key.HOME);
      await app.driver.actions().sendKeys('FIRST ').perform();
      await pressKeys(app, 's');
      const expected = `FIRST ${lines}LAST`;
      assert.ok(await waitFor(() => readFileSync(long, 'utf8') === expected, 15000), `long.txt ends "${readFileSync(long, 'utf8').slice(-80)}"`);
      await screenshot(app.driver, 'saving-long-text');
    } catch (error) {
      await screenshot(app.driver, 'saving-failure');
      throw error;
    } finally {
      await app.quit();
    }
  });

  test('Save As turns a new draft into the chosen file in the same tab', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const folder = join(home.root, 'out');
    mkdirSync(folder, { recursive: true });
    const target = join(folder, 'from-draft.txt');

    const { app } = await start(home, { env: { TESSEL_E2E_SAVE_PATH: target } });
    try {
      await app.driver.wait(until.elementLocated(By.css('[data-tl-empty-state]')), 20000);
      const draft = await newDraft(app, 'Written in a draft');
      await pressKeys(app, 's', { shift: true });
      assert.ok(await waitFor(() => existsSync(target) && readFileSync(target, 'utf8') === 'Written in a draft', 10000), 'the file was not written');
      assert.ok(await waitFor(async () => (await tabPaths(app)).join('\n') === target, 5000), `tabs: ${await tabPaths(app)}`);
      assert.equal(await activePath(app), target);
      assert.equal((await app.driver.findElements(tab(draft))).length, 0);
      assert.equal(await dirtyMark(app, target), 'false');
      assert.match(await layerText(app, target), /Written in a draft/);
      await screenshot(app.driver, 'saving-save-as');
    } catch (error) {
      await screenshot(app.driver, 'saving-failure');
      throw error;
    } finally {
      await app.quit();
    }
  });
});

describe('quitting', () => {
  // Asks the window to close as its close button does; the page may hold it.
  // The window may be gone before the script's answer comes back, which is the point.
  const askToClose = (app) => app.driver.executeScript('setTimeout(() => void window.tesselShell.call("close"), 0); return true;').catch(() => false);
  // The dialog fades in; its text is readable once it is shown.
  async function quitDialog(app) {
    const dialog = await app.driver.wait(until.elementLocated(By.css('[data-tl-dialog="unsaved-changes"]')), 10000);
    assert.ok(await waitFor(async () => (await dialog.getText()).includes('Quit anyway?'), 5000), 'the quit dialog did not show');
    return dialog;
  }

  test('edited text alone never holds the window; an edited Markdown file asks first', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const text = writeFixture(home.root, 'docs/plain.txt', 'plain\n');
    const markdown = writeFixture(home.root, 'docs/page.md', '# Page\n');

    const first = await start(home, { args: [text] });
    try {
      await first.app.driver.wait(until.elementLocated(tab(text)), 20000);
      await typeAtEnd(first.app, text, 'kept as a local draft');
      assert.ok(await waitFor(async () => (await dirtyMark(first.app, text)) === 'true', 5000));
      await askToClose(first.app);
      assert.ok(await waitFor(() => appPids(first.marker).length === 0, 10000), 'the window did not close');
    } finally {
      await first.app.quit();
    }

    const second = await start(home, { args: [markdown] });
    try {
      await second.app.driver.wait(until.elementLocated(tab(markdown)), 20000);
      await typeAtEnd(second.app, markdown, 'more');
      assert.ok(await waitFor(async () => (await dirtyMark(second.app, markdown)) === 'true', 5000));

      await askToClose(second.app);
      const dialog = await quitDialog(second.app);
      assert.ok(
        await waitFor(async () => /You have file-backed or Word documents with unsaved changes that will be lost if you quit/.test(await dialog.getText()), 5000),
        'the quit dialog shows no text',
      );
      // Every unsaved document is listed, the text file brought back from the first run's local draft too.
      assert.deepEqual(
        await second.app.driver.executeScript('return [...document.querySelectorAll("[data-tl-dialog=\\"unsaved-changes\\"] [data-tl-unsaved-list] li")].map((li) => li.textContent)'),
        ['plain.txt', 'page.md'],
      );
      await screenshot(second.app.driver, 'saving-quit-dialog');
      await (await dialog.findElement(By.xpath('.//button[normalize-space()="Cancel"]'))).click();
      assert.ok(await waitFor(async () => (await second.app.driver.findElements(By.css('[data-tl-dialog="unsaved-changes"]'))).length === 0, 5000));
      // Past the shell's own deadline for an unanswered request, the window is still there.
      await new Promise((resolve) => setTimeout(resolve, 6000));
      assert.ok(appPids(second.marker).length > 0, 'the window closed although the user cancelled');

      await askToClose(second.app);
      const again = await quitDialog(second.app);
      // The window goes with the click, so the click's own answer may never come.
      await (await again.findElement(By.xpath('.//button[normalize-space()="Quit without saving"]'))).click().catch(() => {});
      assert.ok(await waitFor(() => appPids(second.marker).length === 0, 10000), 'the window did not close');
      assert.equal(readFileSync(markdown, 'utf8'), '# Page\n');
    } catch (error) {
      await screenshot(second.app.driver, 'saving-failure').catch(() => {});
      throw error;
    } finally {
      await second.app.quit();
    }
  });
});

describe('coming back', () => {
  test('unsaved text survives a crash: the draft and the edited file come back', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const notes = writeFixture(home.root, 'docs/notes.txt', 'notes on disk\n');

    const first = await start(home, { args: [notes] });
    let draft;
    try {
      await first.app.driver.wait(until.elementLocated(tab(notes)), 20000);
      await typeAtEnd(first.app, notes, 'typed before the crash');
      draft = await newDraft(first.app, 'A draft nobody saved');
      // Local copies are written once typing pauses; give the webview's storage time to reach disk.
      await new Promise((resolve) => setTimeout(resolve, 3000));
      const pids = appPids(first.marker);
      assert.ok(pids.length > 0, 'the app process was not found');
      for (const pid of pids) process.kill(pid, 'SIGKILL');
      assert.ok(await waitFor(() => appPids(first.marker).length === 0, 5000), 'the app did not die');
    } finally {
      await first.app.quit();
    }
    assert.equal(readFileSync(notes, 'utf8'), 'notes on disk\n');

    const second = await start(home);
    try {
      assert.ok(await waitFor(async () => (await tabPaths(second.app)).length === 2, 20000), `tabs: ${await tabPaths(second.app)}`);
      assert.deepEqual(new Set(await tabPaths(second.app)), new Set([notes, draft]));
      await (await second.app.driver.findElement(By.css(`[data-tl-tab="${draft}"] button`))).click();
      assert.ok(await waitFor(async () => (await layerText(second.app, draft))?.includes('A draft nobody saved'), 10000), 'the draft text is not back');
      await (await second.app.driver.findElement(By.css(`[data-tl-tab="${notes}"] button`))).click();
      assert.ok(await waitFor(async () => (await layerText(second.app, notes))?.includes('typed before the crash'), 10000), 'the file edits are not back');
      assert.equal(await dirtyMark(second.app, notes), 'true');
      await screenshot(second.app.driver, 'saving-after-crash');
    } catch (error) {
      await screenshot(second.app.driver, 'saving-failure');
      throw error;
    } finally {
      await second.app.quit();
    }
  });

  test('the tabs of the last run come back with the same active tab', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const paths = ['one.md', 'two.txt', 'three.md'].map((name) => writeFixture(home.root, `docs/${name}`, `# ${name}\n`));

    const first = await start(home, { args: paths });
    try {
      assert.ok(await waitFor(async () => (await tabPaths(first.app)).length === 3, 20000));
      await (await first.app.driver.findElement(By.css(`[data-tl-tab="${paths[1]}"] button`))).click();
      assert.ok(await waitFor(async () => (await activePath(first.app)) === paths[1], 5000));
      // The session is stored as the tabs change; give the last write a moment.
      await new Promise((resolve) => setTimeout(resolve, 500));
    } finally {
      await first.app.quit();
    }

    const second = await start(home);
    try {
      assert.ok(await waitFor(async () => (await tabPaths(second.app)).length === 3, 20000), `tabs: ${await tabPaths(second.app)}`);
      assert.deepEqual(await tabPaths(second.app), paths);
      assert.ok(await waitFor(async () => (await activePath(second.app)) === paths[1], 5000), `active: ${await activePath(second.app)}`);
      assert.ok(await waitFor(async () => (await layerText(second.app, paths[1]))?.includes('two.txt'), 10000));
      await screenshot(second.app.driver, 'saving-session-restored');
    } finally {
      await second.app.quit();
    }
  });

  test('an installer restart keeps the unsaved edits of a file and an untitled draft', async (t) => {
    const home = makeHome();
    t.after(() => removeHome(home));
    const tmp = join(home.root, 'tmp');
    mkdirSync(tmp, { recursive: true });
    const env = { TMPDIR: tmp };
    const report = writeFixture(home.root, 'docs/report.md', '# Report\n');
    const snapshot = join(tmp, 'Tessel', 'setup-recovery-v1.json');

    const first = await start(home, { args: [report], env });
    let draft;
    try {
      await first.app.driver.wait(until.elementLocated(tab(report)), 20000);
      await first.app.driver.executeScript(
        'document.querySelector(`[data-tl-tab="${arguments[0]}"] button`).click();',
        report,
      );
      await typeAtEnd(first.app, report, 'unsaved conclusion');
      assert.ok(await waitFor(async () => (await dirtyMark(first.app, report)) === 'true', 5000));
      draft = await newDraft(first.app, 'Installer draft');

      const prepare = runDirect({ home, args: ['--prepare-setup'], env });
      assert.equal(prepare.status, 0, prepare.stderr);
      assert.ok(await waitFor(() => existsSync(snapshot), 10000), 'no recovery snapshot');
      assert.ok(await waitFor(() => appPids(first.marker).length === 0, 10000), 'the window did not close for the installer');
    } finally {
      await first.app.quit();
    }
    const stored = JSON.parse(readFileSync(snapshot, 'utf8'));
    assert.deepEqual(stored.documents.map((entry) => [entry.document.path, entry.editedText]), [
      // Typed at the end of the heading in the Markdown editor.
      [report, '# Reportunsaved conclusion\n'],
      [draft, 'Installer draft'],
    ]);
    assert.equal(readFileSync(report, 'utf8'), '# Report\n');

    const second = await start(home, { args: ['--restore-setup'], env, shown: false });
    try {
      assert.ok(await waitFor(async () => {
        const open = await tabPaths(second.app);
        return open.includes(report) && open.includes(draft);
      }, 20000), `tabs: ${await tabPaths(second.app)}`);
      assert.ok(await waitFor(() => !existsSync(snapshot), 5000), 'the snapshot was not cleared');
      // The window stays hidden until the installer's Finish signals the running app.
      const visibility = () => second.app.driver.executeScript('return document.visibilityState');
      assert.equal(await visibility(), 'hidden');
      const finish = runDirect({ home, args: ['--restore-setup'], env });
      assert.equal(finish.status, 0, finish.stderr);
      assert.ok(await waitFor(async () => (await visibility()) === 'visible', 5000), 'the window was not shown');
      assert.equal(await dirtyMark(second.app, report), 'true');
      await second.app.driver.executeScript('document.querySelector(`[data-tl-tab="${arguments[0]}"] button`).click();', report);
      assert.ok(await waitFor(async () => (await layerText(second.app, report))?.includes('unsaved conclusion'), 10000), 'the file edits are not back');
      await second.app.driver.executeScript('document.querySelector(`[data-tl-tab="${arguments[0]}"] button`).click();', draft);
      assert.ok(await waitFor(async () => (await layerText(second.app, draft))?.includes('Installer draft'), 10000), 'the draft is not back');
      await screenshot(second.app.driver, 'saving-setup-restored');
    } catch (error) {
      await screenshot(second.app.driver, 'saving-failure').catch(() => {});
      throw error;
    } finally {
      await second.app.quit();
    }
  });
});
