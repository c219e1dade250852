import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createSaver, type Saver } from '../../shell/saving/saver';
import { createTestHost, doc, type TestHost } from '../../shell/saving/testHost';
import { installFakeShell, removeFakeShell, type FakeShell } from '../../shell/testShell';
import { answerLosses, lossPromptOf, registerLossCheck, type LossAnswer } from './guard';
import { writeDocx } from './saving';

const PATH = '/d/report.docx';
let shell: FakeShell;
let host: TestHost;
let saver: Saver;

const writes = () => shell.invoke.mock.calls.filter(([command]) => command === 'write_document_base64').map(([, args]) => (args as { path: string }).path);
const context = () => ({ host, saver });
const prompt = () => lossPromptOf(host.slices.get(PATH));

/** Answers the question once it shows. */
async function answer(choice: LossAnswer) {
  await vi.waitFor(() => expect(prompt()).toBeDefined());
  answerLosses(PATH, choice, context());
}

beforeEach(() => {
  shell = installFakeShell({
    write_document_base64: () => null,
    file_fingerprint: () => ({ mtime_ms: 1, size: 1 }),
    save_file_dialog: () => '/d/report copy.docx',
    regrant_saved_target: (args) => (args as { path: string }).path,
    read_document: (args) => ({ path: (args as { path: string }).path, content: '', encoding: 'UTF-8', mtime_ms: 2, size: 2, stream_token: 'stream-2' }),
    revoke_path: () => null,
    record_recent: () => null,
  });
  host = createTestHost([doc(PATH, { format: 'docx' })]);
  host.changed.add(PATH);
  host.saveFns.set(PATH, () => new Uint8Array([7]));
  saver = createSaver(host, { autoSave: false });
});

afterEach(() => {
  registerLossCheck(PATH, null);
  saver.dispose();
  removeFakeShell();
});

describe('saving a Word document that the write would damage', () => {
  it.each<[string, LossAnswer, string | null, string[]]>([
    ['Save As writes the copy and leaves the original alone', 'save-as', '/d/report copy.docx', ['/d/report copy.docx']],
    ['Save anyway writes over the original', 'overwrite', PATH, [PATH]],
    ['Cancel writes nothing', 'cancel', null, []],
  ])('%s', async (_name, choice, saved, written) => {
    registerLossCheck(PATH, async () => ['1 of 1 comment anchors in the document body would be lost']);
    const saving = saver.onSave(host.docs[0]!);
    await answer(choice);
    expect(await saving).toBe(saved);
    expect(writes()).toEqual(written);
    expect(prompt()).toBeUndefined();
  });

  it('asks only before the first write once the user chose to save anyway', async () => {
    const check = vi.fn(async () => ['the text of a footer would change']);
    registerLossCheck(PATH, check);
    const first = saver.onSave(host.docs[0]!);
    await answer('overwrite');
    await first;
    host.changed.add(PATH);
    expect(await saver.onSave(host.docs[0]!)).toBe(PATH);
    expect(writes()).toEqual([PATH, PATH]);
    expect(check).toHaveBeenCalledTimes(1);
  });

  it('a newly loaded document is asked about again', async () => {
    registerLossCheck(PATH, async () => ['a loss']);
    const first = saver.onSave(host.docs[0]!);
    await answer('overwrite');
    await first;
    registerLossCheck(PATH, async () => ['a loss']);
    host.changed.add(PATH);
    const second = saver.onSave(host.docs[0]!);
    await answer('cancel');
    expect(await second).toBeNull();
  });

  it.each<[string, (() => Promise<readonly string[]>) | null, string[]]>([
    ['a write that loses nothing', async () => [], [PATH]],
    ['a document whose pane registered no check', null, [PATH]],
    ['a check that fails', async () => Promise.reject(new Error('not a ZIP package')), [PATH]],
  ])('%s is written without a question', async (_name, check, written) => {
    registerLossCheck(PATH, check);
    expect(await saver.onSave(host.docs[0]!)).toBe(PATH);
    expect(writes()).toEqual(written);
    expect(prompt()).toBeUndefined();
  });

  it.each<[string, () => Promise<string | null>]>([
    ['Save', () => saver.onSave(host.docs[0]!)],
    ['the pane’s own save', () => writeDocx(PATH, new Uint8Array([7]), context())],
  ])('%s leaves a document without changes as it is on disk', async (_name, save) => {
    const check = vi.fn(async () => ['a loss']);
    registerLossCheck(PATH, check);
    host.changed.delete(PATH);
    expect(await save()).toBe(PATH);
    expect(writes()).toEqual([]);
    expect(check).not.toHaveBeenCalled();
  });

  it('autosave neither asks nor writes over a document it would damage', async () => {
    registerLossCheck(PATH, async () => ['a loss']);
    host.active = PATH;
    saver.setAutosave(true);
    await saver.runAutosave(PATH);
    expect(writes()).toEqual([]);
    expect(prompt()).toBeUndefined();
    expect(host.changed.has(PATH)).toBe(true);
  });
});
