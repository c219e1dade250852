import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { removeFakeShell } from '../testShell';
import { createWorkspaceController, type WorkspaceController } from './controller';
import { recentUrls } from './recentUrls';
import { OPEN_URL_INVALID, OPEN_URL_OWN_ORIGIN, RELOAD_FAILED, URL_DIALOG_INVALID } from './rules';
import { beginEarlyOpen, resetEarlyOpen, takeInitialPaths } from '../session/early';
import { PENDING_EDITS_EVENT } from '../saving';
import { installFakeBackend } from './testBackend';

let clock = 100_000;
let toasts: string[] = [];
let ws: WorkspaceController;

function controller() {
  ws = createWorkspaceController({ notify: (text) => toasts.push(text), origin: 'http://tessel.localhost', now: () => clock });
  return ws;
}

async function settle() {
  for (let i = 0; i < 10; i += 1) await Promise.resolve();
}

const tabs = () => ws.getState().openDocs.map((doc) => doc.path);

beforeEach(() => {
  clock = 100_000;
  toasts = [];
  localStorage.clear();
  vi.spyOn(console, 'info').mockImplementation(() => {});
});

afterEach(() => {
  ws?.dispose();
  removeFakeShell();
});

describe('opening', () => {
  it('refuses an unsupported format before any backend call', async () => {
    const backend = installFakeBackend();
    await controller().open('/home/u/notes.pptx');
    expect(ws.getState().errorText).toBe(
      "Tessel can't open PPTX files yet. Supported: Markdown, TXT, HTML, DOCX, PDF, and images (PNG, JPG, WEBP, GIF, BMP, SVG, ICO, AVIF).",
    );
    expect(backend.calls()).toEqual([]);
  });

  it("starts loading the pane's code on the name's format while the file is read, and its early work once it is", async () => {
    const backend = installFakeBackend({ '/d/a.md': '# A' });
    const preload = vi.fn((_format: string, _doc?: unknown) => {
      reads.push(backend.calls('read_document').length);
    });
    const reads: number[] = [];
    ws = createWorkspaceController({ notify: () => {}, origin: 'http://tessel.localhost', preload });
    await ws.open('/d/a.md');
    expect(preload.mock.calls.map(([format, doc]) => [format, doc === undefined ? null : (doc as { path: string }).path])).toEqual([
      ['md', null],
      ['md', '/d/a.md'],
    ]);
    expect(reads).toEqual([0, 1]);
  });

  it('takes over the read of a file asked for at start instead of reading it again', async () => {
    const backend = installFakeBackend({ '/d/a.md': '# A' }, { initial_open_paths: () => ['/d/a.md'] });
    beginEarlyOpen({ load: () => {}, warm: () => {} });
    expect(await takeInitialPaths()).toEqual(['/d/a.md']);
    controller();
    await ws.open('/d/a.md');
    expect(ws.getState().openDocs[0]!.content).toBe('# A');
    await ws.open('/d/a.md');
    expect(backend.calls('read_document')).toHaveLength(2);
    resetEarlyOpen();
  });

  it('reads into a tab, records it as recent, watches it, and re-opening replaces it in place', async () => {
    const backend = installFakeBackend({ '/d/a.md': '# A', '/d/b.txt': 'b' });
    controller();
    await ws.open('/d/a.md');
    await ws.open('/d/b.txt');
    const keys = ws.getState().openDocs.map((doc) => doc.tabKey);
    backend.change('/d/a.md', '# A2');
    await ws.open('/d/a.md', { background: true });
    const state = ws.getState();
    expect(tabs()).toEqual(['/d/a.md', '/d/b.txt']);
    expect(state.openDocs.map((doc) => doc.tabKey)).toEqual(keys);
    expect(state.openDocs[0]!.content).toBe('# A2');
    expect(state.activePath).toBe('/d/b.txt');
    expect(state.views['/d/a.md']).toBe('preview');
    expect(state.openingPath).toBeNull();
    await vi.waitFor(() => expect(backend.calls('record_recent')).toHaveLength(3));
    expect(backend.calls('record_recent')[0]).toEqual(['record_recent', { path: '/d/a.md', displayName: 'a.md', format: 'md' }]);
    expect(backend.calls('watch_files').at(-1)).toEqual(['watch_files', { paths: ['/d/a.md', '/d/b.txt'] }]);
    // The list changed twice (one file, then two); the re-read changed nothing.
    expect(backend.calls('watch_files')).toHaveLength(2);
  });

  it('shows the backend message and leaves the tabs alone when a read fails', async () => {
    installFakeBackend({ '/d/a.md': 'a' });
    controller();
    await ws.open('/d/a.md');
    await ws.open('/d/missing.md');
    expect(ws.getState().errorText).toBe('File not found: /d/missing.md');
    expect(tabs()).toEqual(['/d/a.md']);
    expect(ws.getState().openingPath).toBeNull();
  });

  it('brings back the unsaved edits of a text file whose draft matches what is on disk', async () => {
    installFakeBackend({ '/d/t.txt': 'base', '/d/u.txt': 'changed since' });
    localStorage.setItem('tl.filedraft./d/t.txt', JSON.stringify({ base: 'base', text: 'base + edits' }));
    localStorage.setItem('tl.filedraft./d/u.txt', JSON.stringify({ base: 'old', text: 'stale edits' }));
    controller();
    await ws.open('/d/t.txt');
    await ws.open('/d/u.txt');
    expect(ws.edits.getEditSnapshot('/d/t.txt')).toBe('base + edits');
    expect(ws.edits.getEditSnapshot('/d/u.txt')).toBeUndefined();
    expect(localStorage.getItem('tl.filedraft./d/u.txt')).toBeNull();
  });
});

describe('URL tabs', () => {
  it('opens a local preview over http with its Live title, once', () => {
    installFakeBackend();
    controller();
    const path = ws.openLiveUrl('localhost:5173');
    ws.openLiveUrl('localhost:5173');
    expect(path).toBe('web:http://localhost:5173');
    expect(ws.getState().openDocs).toEqual([
      expect.objectContaining({ path, format: 'web', displayName: 'Live: localhost:5173', web: { kind: 'url', url: 'http://localhost:5173' } }),
    ]);
    expect(ws.getState().activePath).toBe(path);
  });

  it.each([
    ['intranet', OPEN_URL_INVALID],
    ['http://tessel.localhost/index.html', OPEN_URL_OWN_ORIGIN],
  ])('refuses %s', (text, message) => {
    installFakeBackend();
    controller();
    expect(ws.openLiveUrl(text)).toBeNull();
    expect(ws.getState().errorText).toBe(message);
    expect(tabs()).toEqual([]);
  });

  it('routes the dialog text to a file, an address or an inline error', async () => {
    const backend = installFakeBackend({ '/d/a.md': 'a' });
    controller();
    ws.openUrlDialog();
    expect(ws.submitLocation('just words')).toBe(URL_DIALOG_INVALID);
    expect(ws.getState().urlDialogOpen).toBe(true);
    expect(ws.submitLocation('"/d/a.md"')).toBeNull();
    expect(ws.getState().urlDialogOpen).toBe(false);
    await vi.waitFor(() => expect(tabs()).toEqual(['/d/a.md']));
    expect(backend.calls('open_linked_document')).toEqual([['open_linked_document', { target: '/d/a.md', from: null }]]);
    expect(ws.submitLocation('example.com/docs')).toBeNull();
    expect(tabs()).toEqual(['/d/a.md', 'web:https://example.com/docs']);
    expect(recentUrls()).toEqual(['https://example.com/docs']);
  });
});

describe('clipboard', () => {
  it.each([
    [{ kind: 'files', paths: ['/d/a.md', '/d/b.md'] }, ['/d/a.md', '/d/b.md'], []],
    [{ kind: 'image', path: '/d/c.png' }, ['/d/c.png'], []],
    [{ kind: 'text', text: '  /d/a.md ' }, ['/d/a.md'], []],
    [{ kind: 'text', text: 'localhost:3000' }, ['web:http://localhost:3000'], []],
    [{ kind: 'text', text: 'some pasted words' }, ['untitled:1'], ['Pasted from clipboard']],
    [{ kind: 'empty' }, [], ['Nothing on the clipboard to open']],
  ])('%o opens %j', async (content, expected, notes) => {
    const backend = installFakeBackend({ '/d/a.md': 'a', '/d/b.md': 'b', '/d/c.png': '' });
    backend.setClipboard(content);
    controller();
    await ws.openFromClipboard();
    expect(tabs()).toEqual(expected);
    expect(toasts).toEqual(notes);
    if (expected[0] === 'untitled:1') expect(ws.edits.getEditSnapshot('untitled:1')).toBe('some pasted words');
  });
});

/**
 * An editor holding back the text typed last in `path` until the pending-edits event asks for it,
 * as a long document's editor does while typing goes on. Answers the function that removes it.
 */
function holdingEditor(path: string, text: string): () => void {
  let held: string | null = text;
  const editor = () => {
    if (held !== null) ws.edits.setEdit(path, held);
    held = null;
  };
  window.addEventListener(PENDING_EDITS_EVENT, editor);
  return () => window.removeEventListener(PENDING_EDITS_EVENT, editor);
}

describe('closing and reopening', () => {
  it("takes the edits an editor holds back before deciding whether closing or quitting loses work", async () => {
    installFakeBackend({ '/d/a.md': 'a' });
    controller();
    await ws.open('/d/a.md');
    const release = holdingEditor('/d/a.md', 'a, typed');
    try {
      ws.onCloseRequested();
      expect(ws.getState().quitPrompt).toEqual(['a.md']);
      ws.answerQuit(false);
      ws.requestClose('/d/a.md');
      expect(ws.getState().closePrompt).toBe('/d/a.md');
    } finally {
      release();
    }
  });

  it('asks before closing an edited document and closes a clean one at once', async () => {
    installFakeBackend({ '/d/a.md': 'a', '/d/b.md': 'b' });
    controller();
    await ws.open('/d/a.md');
    await ws.open('/d/b.md');
    ws.edits.setEdit('/d/a.md', 'a edited');
    ws.requestClose('/d/b.md');
    ws.requestClose('/d/a.md');
    expect(tabs()).toEqual(['/d/a.md']);
    expect(ws.getState().closePrompt).toBe('/d/a.md');
    await ws.answerClosePrompt('discard');
    expect(tabs()).toEqual([]);
    expect(ws.edits.getEditSnapshot('/d/a.md')).toBeUndefined();
  });

  it('close all closes every clean tab and asks only about the first edited one', async () => {
    installFakeBackend({ '/a.md': 'a', '/b.md': 'b', '/c.md': 'c', '/d.md': 'd' });
    controller();
    for (const path of ['/a.md', '/b.md', '/c.md', '/d.md']) await ws.open(path);
    ws.edits.setEdit('/b.md', 'B');
    ws.edits.setEdit('/d.md', 'D');
    ws.closeAll();
    expect(tabs()).toEqual(['/b.md', '/d.md']);
    expect(ws.getState().activePath).toBe('/b.md');
    expect(ws.getState().closePrompt).toBe('/b.md');
  });

  it('reopens the last closed tab without a new grant, and a URL tab by its address', async () => {
    const backend = installFakeBackend({ '/a.md': 'a' });
    controller();
    await ws.open('/a.md');
    ws.openLiveUrl('https://example.com');
    ws.doClose('/a.md');
    ws.doClose('web:https://example.com');
    expect(backend.calls('revoke_path')).toEqual([]);
    await ws.reopenLastClosed();
    expect(tabs()).toEqual(['web:https://example.com']);
    await ws.reopenLastClosed();
    expect(tabs()).toEqual(['web:https://example.com', '/a.md']);
    expect(ws.getState().closedTabs).toEqual([]);
  });

  it('releases the grant of the eleventh most recently closed file', async () => {
    const files = Object.fromEntries(Array.from({ length: 11 }, (_, i) => [`/f${i}.md`, `${i}`]));
    const backend = installFakeBackend(files);
    controller();
    for (const path of Object.keys(files)) await ws.open(path);
    for (const path of Object.keys(files)) ws.doClose(path);
    await vi.waitFor(() => expect(backend.calls('revoke_path')).toEqual([['revoke_path', { path: '/f0.md' }]]));
  });

  it('saves an edited text file in place and then closes it', async () => {
    const backend = installFakeBackend({ '/d/a.md': 'a' });
    controller();
    await ws.open('/d/a.md');
    ws.edits.setEdit('/d/a.md', 'a, saved');
    ws.requestClose('/d/a.md');
    await ws.answerClosePrompt('save');
    expect(backend.disk.get('/d/a.md')!.content).toBe('a, saved');
    expect(tabs()).toEqual([]);
    expect(toasts).toEqual(['Saved a.md']);
  });
});

describe('changes on disk', () => {
  async function openOne() {
    const backend = installFakeBackend({ '/d/a.md': 'one' });
    controller();
    await ws.open('/d/a.md');
    return backend;
  }

  it('ignores its own write for 500 ms, then reloads a clean document silently', async () => {
    const backend = await openOne();
    ws.edits.setEdit('/d/a.md', 'two!');
    await ws.onSave('/d/a.md', { silent: true });
    backend.change('/d/a.md', 'three, longer');
    clock += 100;
    await ws.reload('/d/a.md');
    expect(ws.getState().openDocs[0]!.content).toBe('two!');
    clock += 500;
    await ws.reload('/d/a.md');
    expect(ws.getState().openDocs[0]!.content).toBe('three, longer');
    expect(ws.edits.getEditSnapshot('/d/a.md')).toBeUndefined();
  });

  it('takes a change notice checked while its own save finished for that save', async () => {
    // Fingerprint requests are held until released, in the order they were made.
    const held: (() => void)[] = [];
    let holding = false;
    const backend = installFakeBackend(
      { '/d/a.md': 'one' },
      {
        file_fingerprint: async (args) => {
          const { path } = args as { path: string };
          if (holding) await new Promise<void>((release) => held.push(release));
          const file = backend.disk.get(path)!;
          return { mtime_ms: file.mtime, size: new TextEncoder().encode(file.content).length };
        },
      },
    );
    controller();
    await ws.open('/d/a.md');
    const reads = backend.calls('read_document').length;
    ws.edits.setEdit('/d/a.md', 'two!');
    holding = true;
    const saving = ws.onSave('/d/a.md', { silent: true });
    await settle();
    // The notice of that write is handled late, after the self-save window.
    clock += 600;
    const reloading = ws.reload('/d/a.md');
    await settle();
    expect(held).toHaveLength(2);
    held[0]!();
    await saving;
    held[1]!();
    await reloading;
    expect(ws.getState().conflict).toBeNull();
    expect(backend.calls('read_document')).toHaveLength(reads);
  });

  it('takes a change notice that comes while its own slow write is under way for that write', async () => {
    let answer: (() => void) | null = null;
    const backend = installFakeBackend(
      { '/d/a.md': 'one' },
      {
        write_document: async (args) => {
          const { path, content } = args as { path: string; content: string };
          const file = backend.disk.get(path)!;
          backend.disk.set(path, { content, mtime: file.mtime + 1 });
          // The file is on disk; the answer is still on its way.
          await new Promise<void>((done) => (answer = done));
          return 'UTF-8';
        },
      },
    );
    controller();
    await ws.open('/d/a.md');
    ws.edits.setEdit('/d/a.md', 'two!');
    const saving = ws.onSave('/d/a.md', { silent: true });
    await vi.waitFor(() => expect(answer).not.toBeNull());
    clock += 2000;
    await ws.reload('/d/a.md');
    answer!();
    expect(await saving).toBe('/d/a.md');
    expect(ws.getState().conflict).toBeNull();
    expect(ws.getState().openDocs[0]!.content).toBe('two!');
  });

  it('does nothing when time and size are unchanged', async () => {
    const backend = await openOne();
    const before = backend.calls('read_document').length;
    await ws.reload('/d/a.md');
    expect(backend.calls('read_document')).toHaveLength(before);
  });

  it('asks when the document has edits; keeping them ignores the change, reloading drops them', async () => {
    const backend = await openOne();
    ws.edits.setEdit('/d/a.md', 'mine');
    backend.change('/d/a.md', 'theirs');
    await ws.reload('/d/a.md');
    expect(ws.getState().conflict).toEqual({ path: '/d/a.md' });
    ws.resolveConflict('keep');
    expect(ws.getState().conflict).toBeNull();
    expect(ws.edits.getEditSnapshot('/d/a.md')).toBe('mine');
    await ws.reload('/d/a.md');
    ws.resolveConflict('reload');
    await vi.waitFor(() => expect(ws.getState().openDocs[0]!.content).toBe('theirs'));
    expect(ws.edits.getEditSnapshot('/d/a.md')).toBeUndefined();
  });

  it('counts keys an editor still holds back as edits when the file changes on disk', async () => {
    const backend = await openOne();
    const release = holdingEditor('/d/a.md', 'mine, just typed');
    try {
      backend.change('/d/a.md', 'theirs');
      await ws.reload('/d/a.md');
      expect(ws.getState().conflict).toEqual({ path: '/d/a.md' });
      expect(ws.edits.getEditSnapshot('/d/a.md')).toBe('mine, just typed');
    } finally {
      release();
    }
  });

  it('asks instead of reloading silently when keys are typed while the file is read', async () => {
    let typeDuringRead = false;
    const backend = installFakeBackend(
      { '/d/a.md': 'one' },
      {
        read_document: (args) => {
          const { path } = args as { path: string };
          if (typeDuringRead) ws.onTextChange(path, 'one, typed');
          const file = backend.disk.get(path)!;
          return { path, content: file.content, encoding: 'UTF-8', mtime_ms: file.mtime, size: file.content.length };
        },
      },
    );
    controller();
    await ws.open('/d/a.md');
    backend.change('/d/a.md', 'theirs');
    typeDuringRead = true;
    await ws.reload('/d/a.md');
    expect(ws.getState().conflict).toEqual({ path: '/d/a.md' });
    expect(ws.getState().openDocs[0]!.content).toBe('one');
    expect(ws.edits.getEditSnapshot('/d/a.md')).toBe('one, typed');
  });

  it('keeps the old content and says so when the reload fails', async () => {
    const backend = await openOne();
    backend.disk.delete('/d/a.md');
    await ws.reload('/d/a.md', { force: true });
    expect(ws.getState().openDocs[0]!.content).toBe('one');
    expect(toasts).toEqual([RELOAD_FAILED]);
  });
});

describe('view state', () => {
  it('persists scroll once, 400 ms after the last change, with the current view', async () => {
    vi.useFakeTimers();
    try {
      const backend = installFakeBackend({ '/d/a.txt': 'a' });
      controller();
      await ws.open('/d/a.txt');
      ws.updateViewMeta('/d/a.txt', { scroll: 10 });
      await vi.advanceTimersByTimeAsync(300);
      ws.updateViewMeta('/d/a.txt', { scroll: 20 });
      await vi.advanceTimersByTimeAsync(399);
      expect(backend.calls('save_view_state')).toEqual([]);
      await vi.advanceTimersByTimeAsync(1);
      await settle();
      expect(backend.calls('save_view_state')).toEqual([
        ['save_view_state', { path: '/d/a.txt', lastView: 'preview', viewMeta: '{"scroll":20}' }],
      ]);
      ws.onChangeView('source');
      await settle();
      expect(backend.calls('save_view_state').at(-1)).toEqual([
        'save_view_state',
        { path: '/d/a.txt', lastView: 'source', viewMeta: '{"scroll":20}' },
      ]);
    } finally {
      vi.useRealTimers();
    }
  });

  it.each([
    ['closing its tab', () => ws.requestClose('/d/a.txt')],
    ['the window going away', () => ws.flushAllViewState()],
  ])('writes the pending view state at once on %s', async (_name, act) => {
    vi.useFakeTimers();
    try {
      const backend = installFakeBackend({ '/d/a.txt': 'a' });
      controller();
      await ws.open('/d/a.txt');
      const editor = { anchor: 3, head: 9, scrollTop: 4000, scrollLeft: 0 };
      ws.updateViewMeta('/d/a.txt', { editor });
      act();
      await settle();
      expect(backend.calls('save_view_state')).toEqual([
        ['save_view_state', { path: '/d/a.txt', lastView: 'preview', viewMeta: JSON.stringify({ editor }) }],
      ]);
      // Nothing is left to write when the timer would have fired.
      await vi.advanceTimersByTimeAsync(1000);
      await settle();
      expect(backend.calls('save_view_state')).toHaveLength(1);
    } finally {
      vi.useRealTimers();
    }
  });

  it('never persists the view of a draft', async () => {
    vi.useFakeTimers();
    try {
      const backend = installFakeBackend();
      controller();
      ws.newDocument('txt');
      ws.updateViewMeta('untitled:1', { scroll: 5 });
      ws.onChangeView('source');
      await vi.advanceTimersByTimeAsync(1000);
      await settle();
      expect(backend.calls('save_view_state')).toEqual([]);
      expect(ws.getState().viewMeta['untitled:1']).toEqual({ scroll: 5 });
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('sibling images', () => {
  it('replaces a clean image in the same tab, but opens a new tab from an edited one', async () => {
    installFakeBackend({ '/p/1.png': '', '/p/2.png': '', '/p/3.png': '' });
    controller();
    await ws.open('/p/1.png');
    const key = ws.getState().openDocs[0]!.tabKey;
    await ws.openImageSibling('/p/1.png', '/p/2.png');
    expect(ws.getState().openDocs.map((doc) => [doc.path, doc.tabKey])).toEqual([['/p/2.png', key]]);
    expect(ws.getState().activePath).toBe('/p/2.png');
    ws.markChanged('/p/2.png');
    await ws.openImageSibling('/p/2.png', '/p/3.png');
    expect(tabs()).toEqual(['/p/2.png', '/p/3.png']);
  });
});

describe('tab order', () => {
  it.each([
    ['after a later tab', '/d/a.txt', '/d/c.txt', 'after', ['/d/b.txt', '/d/c.txt', '/d/a.txt', '/d/d.txt']],
    ['before an earlier tab', '/d/d.txt', '/d/b.txt', 'before', ['/d/a.txt', '/d/d.txt', '/d/b.txt', '/d/c.txt']],
    ['onto itself', '/d/b.txt', '/d/b.txt', 'after', ['/d/a.txt', '/d/b.txt', '/d/c.txt', '/d/d.txt']],
    ['onto a tab that closed', '/d/b.txt', '/d/gone.txt', 'after', ['/d/a.txt', '/d/b.txt', '/d/c.txt', '/d/d.txt']],
  ] as const)('a tab dragged %s moves there, and the session follows', async (_name, from, to, position, order) => {
    const backend = installFakeBackend({ '/d/a.txt': 'a', '/d/b.txt': 'b', '/d/c.txt': 'c', '/d/d.txt': 'd' });
    controller();
    for (const path of ['/d/a.txt', '/d/b.txt', '/d/c.txt', '/d/d.txt']) await ws.open(path);
    await ws.startup();
    const active = ws.getState().activePath;
    const writes = backend.calls('save_session').length;
    ws.reorder(from, to, position);
    expect(tabs()).toEqual(order);
    expect(ws.getState().activePath).toBe(active);
    const saved = () => (backend.calls('save_session').at(-1)?.[1] as { tabs: [string, boolean][] } | undefined)?.tabs.map(([path]) => path);
    if (from === to || !tabs().includes(to)) expect(backend.calls('save_session')).toHaveLength(writes);
    else await vi.waitFor(() => expect(saved()).toEqual(order));
  });
});
