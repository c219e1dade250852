// The workspace wired to the saving and session logic: saving through the
// controller, local drafts, autosave, the quit check, start-up restore, the
// session written as tabs change, and setup recovery through backend events.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { removeFakeShell } from '../testShell';
import { createWorkspaceController, type WorkspaceController } from './controller';
import { answerPages, dirtyPagePaths, ensurePage, pageChange, sliceOf } from '../../panes/html/pages';
import { installFakeBackend } from './testBackend';

let ws: WorkspaceController;
let toasts: string[];

function controller() {
  ws = createWorkspaceController({ notify: (text) => toasts.push(text) });
  return ws;
}

const tabs = () => ws.getState().openDocs.map((doc) => doc.path);

beforeEach(() => {
  toasts = [];
  localStorage.clear();
  vi.spyOn(console, 'info').mockImplementation(() => {});
});

afterEach(() => {
  vi.useRealTimers();
  ws?.dispose();
  removeFakeShell();
});

describe('saving through the workspace', () => {
  it('Save As moves a draft into its file in the same tab, and the draft traces go', async () => {
    const backend = installFakeBackend({}, { save_file_dialog: () => '/d/Shopping list.txt' });
    controller();
    await ws.startup();
    ws.newDocument('txt');
    const tabKey = ws.getState().openDocs[0]!.tabKey;
    ws.onTextChange('untitled:1', 'Shopping list\nmilk');
    ws.saver.drafts.flushAll();
    expect(localStorage.getItem('tl.draft.untitled:1')).toBe('Shopping list\nmilk');

    await ws.saveCommand('untitled:1');

    expect(backend.calls('save_file_dialog')).toEqual([['save_file_dialog', { defaultName: 'Shopping list.txt', format: 'txt' }]]);
    expect(backend.disk.get('/d/Shopping list.txt')!.content).toBe('Shopping list\nmilk');
    const [doc] = ws.getState().openDocs;
    expect(doc).toMatchObject({ path: '/d/Shopping list.txt', displayName: 'Shopping list.txt', format: 'txt', tabKey });
    expect(ws.getState().activePath).toBe('/d/Shopping list.txt');
    expect(ws.getState().views['/d/Shopping list.txt']).toBe('preview');
    expect(ws.edits.getEditSnapshot('untitled:1')).toBeUndefined();
    expect(ws.isDirty(doc!)).toBe(false);
    expect(localStorage.getItem('tl.draft.untitled:1')).toBeNull();
    expect(JSON.parse(localStorage.getItem('tl.session.open')!)).toEqual([]);
    expect(backend.calls('record_recent')).toContainEqual(['record_recent', expect.objectContaining({ path: '/d/Shopping list.txt' })]);
    expect(toasts).toContain('Saved Shopping list.txt');
  });

  it('writes once for two quick saves, in the encoding the file was read in, and forgets the file draft', async () => {
    const backend = installFakeBackend(
      { '/d/latin.txt': 'caf\u00e9' },
      {
        read_document: () => ({ path: '/d/latin.txt', content: 'caf\u00e9', encoding: 'windows-1252', mtime_ms: 1, size: 4 }),
        write_document: (args) => (args as { encoding: string }).encoding,
      },
    );
    controller();
    await ws.open('/d/latin.txt');
    ws.onTextChange('/d/latin.txt', 'caf\u00e9 au lait');
    await Promise.all([ws.onSave('/d/latin.txt'), ws.onSave('/d/latin.txt')]);
    expect(backend.calls('write_document')).toEqual([
      ['write_document', { path: '/d/latin.txt', content: 'caf\u00e9 au lait', encoding: 'windows-1252' }],
    ]);
    expect(ws.getState().openDocs[0]).toMatchObject({ content: 'caf\u00e9 au lait', encoding: 'windows-1252' });
    expect(localStorage.getItem('tl.filedraft./d/latin.txt')).toBeNull();
  });

  it('keeps the unsaved text of a file as a local draft once typing pauses, and drops it on close', async () => {
    vi.useFakeTimers();
    installFakeBackend({ '/d/a.txt': 'base' });
    controller();
    await ws.open('/d/a.txt');
    ws.onTextChange('/d/a.txt', 'base and more');
    expect(localStorage.getItem('tl.filedraft./d/a.txt')).toBeNull();
    await vi.advanceTimersByTimeAsync(400);
    expect(JSON.parse(localStorage.getItem('tl.filedraft./d/a.txt')!)).toEqual({ base: 'base', text: 'base and more' });
    ws.doClose('/d/a.txt');
    expect(localStorage.getItem('tl.filedraft./d/a.txt')).toBeNull();
  });

  it('autosaves an edited file a second after the last change only while the setting is on', async () => {
    vi.useFakeTimers();
    const backend = installFakeBackend({ '/d/a.md': 'a' });
    controller();
    await ws.open('/d/a.md');
    ws.onTextChange('/d/a.md', 'a!');
    await vi.advanceTimersByTimeAsync(2000);
    expect(backend.calls('write_document')).toEqual([]);

    ws.setSettings({ autoSave: true, restoreSession: true });
    await vi.advanceTimersByTimeAsync(999);
    expect(backend.calls('write_document')).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(backend.disk.get('/d/a.md')!.content).toBe('a!');
    expect(toasts).toEqual([]);

    ws.newDocument('txt');
    ws.onTextChange('untitled:1', 'never autosaved');
    await vi.advanceTimersByTimeAsync(5000);
    expect(backend.calls('save_file_dialog')).toEqual([]);
  });

  it('"Save" in the close question of a failing Word document leaves the tab open and dirty', async () => {
    installFakeBackend(
      { '/d/w.docx': '' },
      {
        write_document_base64: () => {
          throw { code: 'io', message: 'disk full' };
        },
      },
    );
    controller();
    await ws.open('/d/w.docx');
    ws.registerSave('/d/w.docx', () => new Uint8Array([1, 2]));
    ws.markChanged('/d/w.docx');
    ws.requestClose('/d/w.docx');
    await ws.answerClosePrompt('save');
    expect(tabs()).toEqual(['/d/w.docx']);
    expect(ws.getState().changed.has('/d/w.docx')).toBe(true);
    expect(ws.getState().errorText).toBe('disk full');
  });
});

describe('HTML pages, through the HTML pane\'s hooks', () => {
  it('Ctrl+S with two edited pages asks, and "Save all" stops at a page changed on disk', async () => {
    const backend = installFakeBackend({ '/s/index.html': '<a href="b.html">', '/s/b.html': 'b', '/s/c.html': 'c' });
    controller();
    await ws.open('/s/index.html');
    await ensurePage('/s/index.html', '/s/b.html', ws.hooks);
    await ensurePage('/s/index.html', '/s/c.html', ws.hooks);
    pageChange('/s/index.html', '/s/b.html', 'b2', ws.hooks);
    pageChange('/s/index.html', '/s/c.html', 'c2', ws.hooks);
    await ws.saveCommand('/s/index.html');
    expect(sliceOf(ws.getState().paneState['/s/index.html']).prompt).toBe('save');

    backend.change('/s/b.html', 'b from elsewhere');
    await answerPages('/s/index.html', 'save-all', ws.hooks);
    expect(ws.getState().conflict).toEqual({ path: '/s/b.html', holder: '/s/index.html' });
    expect(backend.disk.get('/s/c.html')!.content).toBe('c');
    expect(dirtyPagePaths('/s/index.html', ws.hooks)).toEqual(['/s/b.html', '/s/c.html']);
  });

  it('"Discard all" in close mode resets every page and closes the tab', async () => {
    installFakeBackend({ '/s/index.html': 'i', '/s/b.html': 'b' });
    controller();
    await ws.open('/s/index.html');
    await ensurePage('/s/index.html', '/s/b.html', ws.hooks);
    pageChange('/s/index.html', '/s/b.html', 'b2', ws.hooks);
    ws.requestClose('/s/index.html');
    expect(sliceOf(ws.getState().paneState['/s/index.html']).prompt).toBe('close');
    expect(ws.getState().closePrompt).toBeNull();
    await answerPages('/s/index.html', 'discard-all', ws.hooks);
    expect(tabs()).toEqual([]);
  });
});

describe('quitting', () => {
  it.each([
    ['only edited text documents close at once', 'a.txt', null],
    ['an edited Markdown file asks first', 'a.md', ['a.md', 'Draft text']],
  ])('%s', async (_name, file, names) => {
    const backend = installFakeBackend({ [`/d/${file}`]: 'x' });
    controller();
    await ws.open(`/d/${file}`);
    ws.onTextChange(`/d/${file}`, 'x!');
    ws.newDocument('txt');
    ws.onTextChange('untitled:1', 'Draft text');
    ws.onCloseRequested();
    await vi.waitFor(() => expect(backend.shell.callNames()).toContain('close_answered'));
    expect(ws.getState().quitPrompt).toEqual(names);
    if (names) {
      expect(backend.shell.callNames()).not.toContain('destroy_window');
      ws.answerQuit(true);
    }
    await vi.waitFor(() => expect(backend.shell.callNames()).toContain('destroy_window'));
    // Pending local drafts were written before the window went.
    expect(localStorage.getItem('tl.draft.untitled:1')).toBe('Draft text');
  });
});

describe('start-up and the session', () => {
  it('brings back drafts and saved tabs, then writes the session as tabs change', async () => {
    localStorage.setItem('tl.session.open', JSON.stringify(['untitled:2', 'untitled:5']));
    localStorage.setItem('tl.draft.untitled:2', 'kept text');
    const backend = installFakeBackend(
      { '/d/a.md': 'a', '/d/b.md': 'b' },
      {
        load_session: () => [
          ['/d/a.md', false],
          ['/d/b.md', true],
          ['/d/gone.md', false],
        ],
      },
    );
    controller();
    await ws.startup();
    expect(tabs()).toEqual(['untitled:2', 'untitled:5', '/d/a.md', '/d/b.md']);
    expect(ws.getState().activePath).toBe('/d/b.md');
    expect(ws.edits.getEditSnapshot('untitled:2')).toBe('kept text');
    expect(toasts).toEqual(['1 session file(s) not found']);
    expect(ws.getState().restoring).toBe(false);
    expect(backend.calls('save_session')).toEqual([]);

    expect(ws.newDocument('txt')).toBe('untitled:6');
    await vi.waitFor(() => expect(backend.calls('save_session')).toHaveLength(1));
    expect(backend.calls('save_session').at(-1)).toEqual([
      'save_session',
      {
        tabs: [
          ['/d/a.md', false],
          ['/d/b.md', false],
        ],
      },
    ]);
    expect(JSON.parse(localStorage.getItem('tl.session.open')!)).toEqual(['untitled:2', 'untitled:5', 'untitled:6']);
    expect(localStorage.getItem('tl.session.active')).toBe('untitled:6');

    ws.setSettings({ autoSave: false, restoreSession: false });
    await vi.waitFor(() => expect(backend.calls('clear_session')).toHaveLength(1));
  });

  it('opens the paths that waited for the UI last, each in front, and files sent during start-up too', async () => {
    const backend = installFakeBackend({ '/d/a.md': 'a', '/d/b.md': 'b', '/d/late.md': 'l' }, { initial_open_paths: () => ['/d/a.md', '/d/b.md'] });
    controller();
    await ws.startup();
    expect(tabs()).toEqual(['/d/a.md', '/d/b.md']);
    expect(ws.getState().activePath).toBe('/d/b.md');
    backend.shell.emit('open-file', '/d/late.md');
    await vi.waitFor(() => expect(ws.getState().activePath).toBe('/d/late.md'));
    await ws.startup();
    expect(backend.calls('initial_open_paths')).toHaveLength(1);
  });
});

describe('setup recovery', () => {
  it('"prepare-setup" stores every unsaved document and closes; the snapshot comes back in a new run', async () => {
    let stored: string | null = null;
    const backend = installFakeBackend(
      { '/d/a.md': 'a', '/d/clean.md': 'c' },
      {
        save_setup_recovery: (args) => {
          stored = (args as { snapshot: string }).snapshot;
          return null;
        },
        load_setup_recovery: () => stored,
        clear_setup_recovery: () => {
          stored = null;
          return null;
        },
      },
    );
    controller();
    await ws.startup();
    await ws.open('/d/clean.md');
    await ws.open('/d/a.md');
    ws.onTextChange('/d/a.md', 'a, unsaved');
    ws.newDocument('txt');
    ws.onTextChange('untitled:1', 'a draft');
    backend.shell.emit('prepare-setup', null);
    await vi.waitFor(() => expect(backend.shell.callNames()).toContain('destroy_window'));
    const snapshot = JSON.parse(stored!) as { activePath: string; documents: { document: { path: string }; editedText: string }[] };
    expect(snapshot.activePath).toBe('untitled:1');
    expect(snapshot.documents.map((d) => [d.document.path, d.editedText])).toEqual([
      ['/d/a.md', 'a, unsaved'],
      ['untitled:1', 'a draft'],
    ]);
    ws.dispose();

    localStorage.clear();
    controller();
    await ws.startup();
    expect(tabs()).toEqual(['/d/a.md', 'untitled:1']);
    expect(ws.getState().activePath).toBe('untitled:1');
    expect(ws.edits.getEditSnapshot('/d/a.md')).toBe('a, unsaved');
    expect(ws.isDirty(ws.getState().openDocs[0]!)).toBe(true);
    expect(stored).toBeNull();
  });

  it('"restore-setup" unpacks a snapshot into the running window and shows it', async () => {
    let stored: string | null = null;
    const backend = installFakeBackend({}, { load_setup_recovery: () => stored, clear_setup_recovery: () => ((stored = null), null) });
    controller();
    await ws.startup();
    stored = JSON.stringify({
      version: 1,
      activePath: '/d/w.docx',
      documents: [{ document: { path: '/d/w.docx', displayName: 'w.docx', format: 'docx', content: '' }, view: 'preview', binary: { base64: 'UEs=', mime: 'x' } }],
    });
    backend.shell.emit('restore-setup', null);
    await vi.waitFor(() => expect(ws.getState().activePath).toBe('/d/w.docx'));
    expect(ws.getState().openDocs[0]!.content).toBe('UEs=');
    expect(ws.getState().changed.has('/d/w.docx')).toBe(true);
    await vi.waitFor(() => expect(backend.shell.callNames()).toContain('show_window'));
  });
});
