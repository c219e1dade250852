import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, removeFakeShell, type FakeShell } from '../testShell';
import { IMAGE_COPY_TYPES_ERROR } from '../../panes/image/naming';
import { splitTextForm } from '../textForm';
import { AUTOSAVE_DELAY_MS } from './autosave';
import { createSaver, type Saver } from './saver';
import { createTestHost, doc, type TestHost } from './testHost';

type Args = Record<string, unknown>;

let shell: FakeShell;
let host: TestHost;
let saver: Saver;
let writtenEncoding: (requested: unknown) => unknown;
let chosenPath: string | null;

function commandArgs(name: string): Args[] {
  return shell.invoke.mock.calls.filter(([command]) => command === name).map(([, args]) => args as Args);
}

function setup(docs = [doc('/d/a.txt', { content: 'old' })], autoSave = false) {
  host = createTestHost(docs);
  saver = createSaver(host, { autoSave });
}

beforeEach(() => {
  localStorage.clear();
  writtenEncoding = (requested) => requested ?? 'UTF-8';
  chosenPath = '/d/chosen.txt';
  shell = installFakeShell({
    write_document: (args) => writtenEncoding((args as Args).encoding),
    write_document_base64: () => null,
    file_fingerprint: () => ({ mtime_ms: 42, size: 7 }),
    save_file_dialog: () => chosenPath,
    regrant_saved_target: (args) => `/real${(args as Args).path as string}`,
    read_document: (args) => ({ path: (args as Args).path, content: '', encoding: 'UTF-8', mtime_ms: 9, size: 3, stream_token: 'stream-1' }),
    revoke_path: () => null,
    record_recent: () => null,
  });
  setup();
});

afterEach(() => {
  saver.dispose();
  removeFakeShell();
  vi.useRealTimers();
});

describe('save in place', () => {
  it.each([
    ['the encoding is kept', 'windows-1252', 'windows-1252', []],
    [
      'the backend switched to UTF-8',
      'UTF-8',
      'UTF-8',
      [{ text: 'a.txt now holds characters windows-1252 can’t represent, so it was saved as UTF-8.', kind: 'info' }],
    ],
  ])('a Windows-1252 file is written back in it; %s', async (_case, answered, recorded, told) => {
    setup([doc('/d/a.txt', { content: 'old', encoding: 'windows-1252' })]);
    writtenEncoding = () => answered;
    host.edits.set('/d/a.txt', 'new text');
    localStorage.setItem('tl.filedraft./d/a.txt', '{"base":"old","text":"new text"}');

    expect(await saver.onSave(host.docs[0]!)).toBe('/d/a.txt');

    expect(commandArgs('write_document')).toEqual([{ path: '/d/a.txt', content: 'new text', encoding: 'windows-1252' }]);
    expect(host.docs[0]).toMatchObject({ content: 'new text', encoding: recorded, fingerprint: { mtimeMs: 42, size: 7 } });
    expect(host.isDirty(host.docs[0]!)).toBe(false);
    expect(host.selfSaved).toEqual(['/d/a.txt']);
    expect(localStorage.getItem('tl.filedraft./d/a.txt')).toBeNull();
    expect(host.toasts).toEqual([{ text: 'Saved a.txt', kind: 'success' }, ...told]);
  });

  it.each([
    ['CRLF line breaks', { lineEnding: 'crlf' as const }, 'one\r\ntwo\r\nthree\r\n'],
    ['a byte-order mark', { bom: true }, '\uFEFFone\ntwo\nthree\n'],
    ['both', { lineEnding: 'crlf' as const, bom: true }, '\uFEFFone\r\ntwo\r\nthree\r\n'],
    ['neither', {}, 'one\ntwo\nthree\n'],
  ])('a file read with %s is written back with them after an edit, in place and as a copy', async (_case, form, written) => {
    setup([doc('/d/a.txt', { content: 'one\ntwo\n', ...form })]);
    host.edits.set('/d/a.txt', 'one\ntwo\nthree\n');
    await saver.onSave(host.docs[0]!);
    expect(commandArgs('write_document')).toEqual([{ path: '/d/a.txt', content: written, encoding: 'UTF-8' }]);
    // The record keeps the text as the editors see it, and its form for the next save.
    expect(host.docs[0]).toMatchObject({ content: 'one\ntwo\nthree\n', ...form });
    await saver.onSaveAs(host.docs[0]!);
    expect(commandArgs('write_document')[1]).toEqual({ path: '/d/chosen.txt', content: written, encoding: 'UTF-8' });
    expect(host.docs[0]).toMatchObject({ path: '/d/chosen.txt', ...form });
  });

  it('a file that mixes line breaks keeps each unedited line\u2019s own, save after save', async () => {
    const { text, form } = splitTextForm('one\r\ntwo\nthree\r\n');
    setup([doc('/d/a.txt', { content: text, ...form })]);
    host.edits.set('/d/a.txt', 'one\nTWO\nthree\nfour\n');
    await saver.onSave(host.docs[0]!);
    host.edits.set('/d/a.txt', 'one\nTWO\nthree\nfour\nfive');
    await saver.onSave(host.docs[0]!);
    expect(commandArgs('write_document').map((args) => (args as { content: string }).content)).toEqual([
      'one\r\nTWO\nthree\r\nfour\r\n',
      'one\r\nTWO\nthree\r\nfour\r\nfive',
    ]);
  });

  it('two quick saves of one document write once', async () => {
    host.edits.set('/d/a.txt', 'x');
    const [first, second] = await Promise.all([saver.onSave(host.docs[0]!), saver.onSave(host.docs[0]!)]);
    expect([first, second]).toEqual(['/d/a.txt', '/d/a.txt']);
    expect(commandArgs('write_document')).toHaveLength(1);
    await saver.onSave(host.docs[0]!);
    expect(commandArgs('write_document')).toHaveLength(2);
  });

  it('a pending draft write is flushed before the write starts', async () => {
    vi.useFakeTimers();
    let storedAtWrite: string | null = null;
    writtenEncoding = (requested) => {
      storedAtWrite = localStorage.getItem('tl.filedraft./d/a.txt');
      return requested;
    };
    saver.onTxtChange('/d/a.txt', 'old', 'typed');
    await saver.onSave(host.docs[0]!, { silent: true });
    expect(storedAtWrite).toBe('{"base":"old","text":"typed"}');
    // The successful save then removed it, and no late timer brings it back.
    await vi.advanceTimersByTimeAsync(1000);
    expect(localStorage.getItem('tl.filedraft./d/a.txt')).toBeNull();
    expect(host.toasts).toEqual([]);
  });

  it('a failed write leaves the document dirty and shows the backend message', async () => {
    shell = installFakeShell({
      write_document: () => Promise.reject({ code: 'io', message: 'disk full' }),
    });
    host.edits.set('/d/a.txt', 'unsaved');
    expect(await saver.onSave(host.docs[0]!)).toBeNull();
    expect(host.errors).toEqual(['disk full']);
    expect(host.isDirty(host.docs[0]!)).toBe(true);
  });

  it.each([
    ['in place', '/d/a.txt', (d: Parameters<Saver['onSave']>[0]) => saver.onSave(d)],
    ['as another file', '/d/chosen.txt', (d: Parameters<Saver['onSave']>[0]) => saver.onSaveAs(d)],
  ])('keys typed while the file is written %s stay an edit, with their recovery copy', async (_case, target, save) => {
    let finishWrite: () => void = () => {};
    shell = installFakeShell({
      write_document: () => new Promise((resolve) => (finishWrite = () => resolve('UTF-8'))),
      file_fingerprint: () => ({ mtime_ms: 42, size: 7 }),
      save_file_dialog: () => chosenPath,
      revoke_path: () => null,
      record_recent: () => null,
    });
    vi.useFakeTimers();
    saver.onTxtChange('/d/a.txt', 'old', 'saved');
    const saving = save(host.docs[0]!);
    await vi.waitFor(() => expect(commandArgs('write_document')).toHaveLength(1));
    saver.onTxtChange('/d/a.txt', 'old', 'saved and more');
    finishWrite();
    expect(await saving).toBe(target);

    expect(commandArgs('write_document')[0]!.content).toBe('saved');
    expect(host.docs[0]).toMatchObject({ path: target, content: 'saved' });
    expect(host.edits.get(target)).toBe('saved and more');
    expect(host.isDirty(host.docs[0]!)).toBe(true);
    await vi.advanceTimersByTimeAsync(1000);
    expect(JSON.parse(localStorage.getItem(`tl.filedraft.${target}`) ?? 'null')).toEqual({ base: 'saved', text: 'saved and more' });
  });

  it('nothing is saved for web and PDF tabs', async () => {
    setup([doc('web:https://x.org', { format: 'web' }), doc('/d/a.pdf', { format: 'pdf' })]);
    for (const d of host.docs) expect(await saver.onSave(d)).toBeNull();
    expect(shell.invoke).not.toHaveBeenCalled();
  });
});

describe('save as', () => {
  it('a Markdown draft proposes its title and becomes the chosen file in the same tab', async () => {
    setup([doc('untitled:2', { format: 'md' }), doc('/d/other.txt')]);
    const tabKey = host.docs[0]!.tabKey;
    host.edits.set('untitled:2', 'Weekly plan\n\nstuff');
    localStorage.setItem('tl.draft.untitled:2', 'Weekly plan');
    chosenPath = '/d/Weekly plan.md';

    expect(await saver.onSave(host.docs[0]!)).toBe('/d/Weekly plan.md');

    expect(commandArgs('save_file_dialog')).toEqual([{ defaultName: 'Weekly plan.md', format: 'md' }]);
    expect(host.docs[0]).toMatchObject({ path: '/d/Weekly plan.md', displayName: 'Weekly plan.md', format: 'md', content: 'Weekly plan\n\nstuff', tabKey });
    expect(host.edits.has('untitled:2')).toBe(false);
    expect(host.edits.get('/d/Weekly plan.md')).toBe('Weekly plan\n\nstuff');
    expect(localStorage.getItem('tl.draft.untitled:2')).toBeNull();
    expect(host.active).toBe('/d/Weekly plan.md');
    expect(commandArgs('revoke_path')).toEqual([]);
    expect(commandArgs('record_recent')).toHaveLength(1);
    expect(host.toasts.at(-1)?.text).toBe('Saved Weekly plan.md');
  });

  it('moving a file releases the old one', async () => {
    host.fingerprints.set('/d/a.txt', { mtimeMs: 1, size: 1 });
    localStorage.setItem('tl.filedraft./d/a.txt', '{}');
    expect(await saver.onSaveAs(host.docs[0]!)).toBe('/d/chosen.txt');
    expect(commandArgs('save_file_dialog')[0]!.defaultName).toBe('a.txt');
    expect(commandArgs('revoke_path')).toEqual([{ path: '/d/a.txt' }]);
    expect(host.fingerprints.has('/d/a.txt')).toBe(false);
    expect(localStorage.getItem('tl.filedraft./d/a.txt')).toBeNull();
  });

  it('a cancelled dialog is not an error', async () => {
    chosenPath = null;
    expect(await saver.onSaveAs(host.docs[0]!)).toBeNull();
    expect(host.errors).toEqual([]);
    expect(host.docs[0]!.path).toBe('/d/a.txt');
  });

  it('a Word draft goes to a chosen file through the re-granted path', async () => {
    setup([doc('untitled:1', { format: 'docx', content: 'UEs=' })]);
    host.changed.add('untitled:1');
    host.saveFns.set('untitled:1', () => new Uint8Array([1, 2, 3]));
    chosenPath = '/d/letter.docx';

    expect(await saver.onSave(host.docs[0]!)).toBe('/real/d/letter.docx');

    expect(commandArgs('save_file_dialog')).toEqual([{ defaultName: 'untitled.docx', format: 'docx' }]);
    expect(commandArgs('write_document_base64')).toEqual([{ path: '/d/letter.docx', contentBase64: 'AQID' }]);
    expect(host.docs[0]).toMatchObject({ path: '/real/d/letter.docx', format: 'docx' });
    expect(host.fingerprints.get('/real/d/letter.docx')).toEqual({ mtimeMs: 9, size: 3 });
    expect(host.changed.size).toBe(0);
    expect(host.selfSaved).toContain('/real/d/letter.docx');
  });

  it('an image copy must use a writable type', async () => {
    setup([doc('/d/icon.gif', { format: 'image' })]);
    host.saveFns.set('/d/icon.gif', () => ({ buffer: new Uint8Array([1]), mime: 'image/png' }));
    chosenPath = '/d/icon-edited.gif';
    expect(await saver.onSave(host.docs[0]!)).toBeNull();
    expect(commandArgs('save_file_dialog')).toEqual([{ defaultName: 'icon-edited.png', format: 'image' }]);
    expect(host.errors).toEqual([IMAGE_COPY_TYPES_ERROR]);
    expect(commandArgs('write_document_base64')).toEqual([]);
  });

  it('an edited GIF is saved as a PNG copy that takes over its tab', async () => {
    setup([doc('/d/icon.gif', { format: 'image' })]);
    const tabKey = host.docs[0]!.tabKey;
    host.changed.add('/d/icon.gif');
    const serialise = vi.fn(() => ({ buffer: new Uint8Array([9]), mime: 'image/png' }));
    host.saveFns.set('/d/icon.gif', serialise);
    chosenPath = '/d/icon-edited.png';

    expect(await saver.onSave(host.docs[0]!)).toBe('/real/d/icon-edited.png');

    expect(serialise).toHaveBeenCalledWith('png');
    expect(commandArgs('write_document_base64')).toEqual([{ path: '/d/icon-edited.png', contentBase64: 'CQ==' }]);
    expect(host.docs).toHaveLength(1);
    expect(host.docs[0]).toMatchObject({ path: '/real/d/icon-edited.png', format: 'image', tabKey });
    expect(host.active).toBe('/real/d/icon-edited.png');
    expect(host.changed.size).toBe(0);
    expect(commandArgs('revoke_path')).toEqual([{ path: '/d/icon.gif' }]);
  });

  it('an image is saved in place in its own type', async () => {
    setup([doc('/d/p.jpg', { format: 'image' })]);
    host.changed.add('/d/p.jpg');
    const serialise = vi.fn(() => ({ buffer: new Uint8Array([7]), mime: 'image/jpeg' }));
    host.saveFns.set('/d/p.jpg', serialise);
    expect(await saver.onSave(host.docs[0]!)).toBe('/d/p.jpg');
    expect(serialise).toHaveBeenCalledWith('jpeg');
    expect(host.changed.size).toBe(0);
  });

  it('an image saved in place is read again, so that its edits are not applied twice', async () => {
    setup([doc('/d/p.png', { format: 'image', assetUrl: 'tessel-stream://localhost/stream-0' })]);
    const tabKey = host.docs[0]!.tabKey;
    host.changed.add('/d/p.png');
    host.saveFns.set('/d/p.png', () => ({ buffer: new Uint8Array([7]), mime: 'image/png' }));
    expect(await saver.onSave(host.docs[0]!)).toBe('/d/p.png');
    expect(commandArgs('read_document').map((args) => args.path)).toEqual(['/d/p.png']);
    expect(host.docs[0]).toMatchObject({ path: '/d/p.png', tabKey });
    expect(host.docs[0]!.assetUrl).not.toBe('tessel-stream://localhost/stream-0');
  });
});

describe('autosave', () => {
  // What a due autosave writes, by the document and whether it is the active one.
  it.each([
    ['an edited text file', 'write_document', doc('/d/a.txt', { content: 'a' }), false],
    ['a draft', null, doc('untitled:1'), false],
    ['a Word document in the background', null, doc('/d/w.docx', { format: 'docx' }), false],
    ['the active Word document', 'write_document_base64', doc('/d/w.docx', { format: 'docx' }), true],
    ['the active GIF (a copy is never made unasked)', null, doc('/d/a.gif', { format: 'image' }), true],
    ['the active PNG', 'write_document_base64', doc('/d/a.png', { format: 'image' }), true],
    ['an HTML entry', 'write_document', doc('/d/a.html', { format: 'html', content: 'a' }), false],
  ] as const)('%s writes with %s', async (_name, command, d, active) => {
    setup([doc('/d/other.txt'), d]);
    host.active = active ? d.path : '/d/other.txt';
    host.edits.set(d.path, 'edited');
    host.changed.add(d.path);
    host.saveFns.set(d.path, (() => (d.format === 'image' ? { buffer: new Uint8Array([1]), mime: 'image/png' } : new Uint8Array([1]))) as never);
    await saver.runAutosave(d.path);
    const written = shell.invoke.mock.calls.map(([name]) => name).filter((name) => String(name).startsWith('write_document'));
    expect(written).toEqual(command === null ? [] : [command]);
  });

  it('a clean or closed document is not written', async () => {
    setup([doc('/d/a.txt', { content: 'a' })]);
    await saver.runAutosave('/d/a.txt');
    await saver.runAutosave('/d/gone.txt');
    expect(shell.invoke).not.toHaveBeenCalled();
  });

  it('writes silently a second after the last edit, and never a draft', async () => {
    vi.useFakeTimers();
    setup([doc('/d/a.txt', { content: 'old' }), doc('untitled:1')], true);
    saver.onTxtChange('/d/a.txt', 'old', 'n');
    saver.onTxtChange('untitled:1', '', 'draft');
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS - 1);
    saver.onTxtChange('/d/a.txt', 'old', 'new');
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS - 1);
    expect(commandArgs('write_document')).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(commandArgs('write_document')).toEqual([{ path: '/d/a.txt', content: 'new', encoding: 'UTF-8' }]);
    expect(saver.isAutosaveScheduled('untitled:1')).toBe(false);
    expect(host.toasts).toEqual([]);
  });

  it('turning it on schedules every edited document; off cancels them', async () => {
    vi.useFakeTimers();
    setup([doc('/d/a.txt', { content: 'a' }), doc('/d/b.txt', { content: 'b' })]);
    host.edits.set('/d/a.txt', 'edited');
    saver.scheduleAutosave('/d/a.txt');
    expect(saver.isAutosaveScheduled('/d/a.txt')).toBe(false);
    saver.setAutosave(true);
    expect(saver.isAutosaveScheduled('/d/a.txt')).toBe(true);
    expect(saver.isAutosaveScheduled('/d/b.txt')).toBe(false);
    saver.setAutosave(false);
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS * 2);
    expect(commandArgs('write_document')).toEqual([]);
  });

  it('a background Word document is written only once it is active', async () => {
    vi.useFakeTimers();
    setup([doc('/d/a.txt'), doc('/d/w.docx', { format: 'docx' })], true);
    host.changed.add('/d/w.docx');
    host.saveFns.set('/d/w.docx', () => new Uint8Array([5]));
    saver.scheduleAutosave('/d/w.docx');
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS);
    expect(commandArgs('write_document_base64')).toEqual([]);
    host.active = '/d/w.docx';
    saver.onActivated('/d/w.docx');
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS);
    expect(commandArgs('write_document_base64')).toEqual([{ path: '/d/w.docx', contentBase64: 'BQ==' }]);
    expect(host.changed.size).toBe(0);
  });
});
