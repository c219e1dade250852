import { SettingsProvider } from '../settings';
import { act, createElement, StrictMode } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { removeFakeShell } from '../testShell';
import { createWorkspaceController, type WorkspaceController } from './controller';
import { installFakeBackend } from './testBackend';
import { Workspace } from './Workspace';

// The real editor needs a layout engine; a text area stands in with the same props.
vi.mock('../../panes/text-editor/TextEditor', async () => {
  const { createElement: h, Fragment, useEffect } = await import('react');
  type Props = {
    language?: string;
    text: string;
    onChange(text: string): void;
    registerSearchProvider?: (provider: unknown) => void;
    findBar?: unknown;
  };
  function TextEditor(props: Props) {
    const { registerSearchProvider } = props;
    useEffect(() => {
      const none = { count: 0, activeIndex: -1 };
      registerSearchProvider?.({
        kind: 'source',
        canReplace: false,
        supportsMatchCase: true,
        supportsWholeWord: true,
        find: () => none,
        next: () => none,
        prev: () => none,
        close: () => {},
      });
      return () => registerSearchProvider?.(null);
    }, [registerSearchProvider]);
    return h(
      Fragment,
      null,
      props.findBar as never,
      h('textarea', {
        'data-testid': 'editor',
        'data-language': props.language,
        value: props.text,
        onChange: (event: { target: { value: string } }) => props.onChange(event.target.value),
      }),
    );
  }
  return { TextEditor, default: TextEditor };
});

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
let container: HTMLElement;
let ws: WorkspaceController;
let toasts: string[];

async function render() {
  ws = createWorkspaceController({ notify: (text) => toasts.push(text) });
  container = document.createElement('div');
  document.body.appendChild(container);
  root = createRoot(container);
  await act(async () => root!.render(createElement(StrictMode, null, createElement(SettingsProvider, null, createElement(Workspace, { controller: ws })))));
}

/** Lets promises, the two-frame first paint and lazy panes settle. */
async function settle() {
  for (let i = 0; i < 4; i += 1) {
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 20));
    });
  }
}

const rows = () => [...container.querySelectorAll<HTMLElement>('[data-tl-tab]')];
const row = (path: string) => container.querySelector<HTMLElement>(`[data-tl-tab="${path}"]`)!;
const layer = (path: string) => container.querySelector<HTMLElement>(`[data-tl-layer-path="${path}"]`)!;
const dialog = (name: string) => document.querySelector<HTMLElement>(`[data-tl-dialog="${name}"]`);

function button(rootEl: ParentNode, text: string): HTMLButtonElement {
  const found = [...rootEl.querySelectorAll('button')].find((el) => el.textContent?.trim() === text || el.getAttribute('aria-label') === text);
  if (!found) throw new Error(`no button ${text}`);
  return found;
}

async function click(element: Element) {
  await act(async () => (element as HTMLElement).click());
}

async function type(textarea: HTMLTextAreaElement, text: string) {
  const setValue = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')!.set!;
  await act(async () => {
    setValue.call(textarea, text);
    textarea.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

async function press(key: string, init: KeyboardEventInit = {}) {
  await act(async () => {
    window.dispatchEvent(new KeyboardEvent('keydown', { key, ctrlKey: true, bubbles: true, cancelable: true, ...init }));
  });
}

beforeEach(() => {
  toasts = [];
  localStorage.clear();
  vi.spyOn(console, 'info').mockImplementation(() => {});
});

afterEach(async () => {
  await act(async () => root?.unmount());
  root = null;
  container.remove();
  removeFakeShell();
});

describe('Workspace', () => {
  it('opens the waiting paths as tabs, keeps every layer mounted, and marks edits in the sidebar', async () => {
    const backend = installFakeBackend(
      { '/d/a.md': '# A', '/d/b.txt': 'bee' },
      { initial_open_paths: () => ['/d/a.md', '/d/b.txt'] },
    );
    await render();
    // The waiting paths are opened last in the start-up restore, one after another.
    await vi.waitFor(() => expect(row('/d/b.txt')?.dataset.tlActive).toBe('true'));
    await settle();

    expect(rows().map((el) => el.dataset.tlTab)).toEqual(['/d/a.md', '/d/b.txt']);
    expect(row('/d/b.txt').dataset.tlActive).toBe('true');
    expect(row('/d/a.md').textContent).toContain('a');
    const bLayer = layer('/d/b.txt');
    expect(bLayer.id).toBe('tl-main-content');
    const editor = bLayer.querySelector<HTMLTextAreaElement>('[data-testid="editor"]')!;
    expect(editor.value).toBe('bee');
    expect(editor.dataset.language).toBe('plain');
    // The first document was opened in the background of the second: its layer has not painted yet.
    expect(layer('/d/a.md').querySelector('[data-testid="editor"]')).toBeNull();

    await type(editor, 'bee, edited');
    await vi.waitFor(() => expect(row('/d/b.txt').dataset.tlDirty).toBe('true'));
    expect(row('/d/a.md').dataset.tlDirty).toBe('false');

    await click(row('/d/a.md').querySelector('button')!);
    await settle();
    expect(row('/d/a.md').dataset.tlActive).toBe('true');
    // A Markdown file opens rendered; its source view shows the source in the Markdown editor.
    await vi.waitFor(() => expect(layer('/d/a.md').querySelector('[aria-label="Markdown Hybrid editor"]')).not.toBeNull(), { timeout: 10000 });
    await act(async () => ws.onChangeView('source'));
    await vi.waitFor(() => expect(layer('/d/a.md').querySelector<HTMLTextAreaElement>('[data-testid="editor"]')!.dataset.language).toBe('markdown'));
    // Switching away keeps the other layer and its editor in place, hidden.
    expect(layer('/d/b.txt')).toBe(bLayer);
    expect(bLayer.getAttribute('aria-hidden')).toBe('true');
    expect(bLayer.querySelector<HTMLTextAreaElement>('[data-testid="editor"]')!.value).toBe('bee, edited');

    expect(backend.calls('initial_open_paths')).toHaveLength(1);
  });

  it('asks before closing an edited tab and closes on "Don\'t save"', async () => {
    installFakeBackend({ '/d/a.txt': 'a' });
    await render();
    await act(async () => void (await ws.open('/d/a.txt')));
    await settle();
    await type(layer('/d/a.txt').querySelector('textarea')!, 'changed');
    await click(button(row('/d/a.txt'), 'Close a'));
    const ask = dialog('save-changes')!;
    expect(ask.getAttribute('role')).toBe('alertdialog');
    expect(ask.textContent).toContain('“a” has unsaved changes. Save before closing?');
    await click(button(ask, "Don't save"));
    expect(rows()).toEqual([]);
    expect(container.querySelector('[data-tl-empty-state]')?.textContent).toContain('Open a document to read.');
  });

  it('follows backend events: open-file adds a tab, file-changed reloads a clean one', async () => {
    const backend = installFakeBackend({ '/d/a.txt': 'first', '/d/b.pdf': '' });
    await render();
    await vi.waitFor(() => expect(backend.shell.listenerCount('file-changed')).toBe(1));
    await act(async () => backend.shell.emit('open-file', '/d/a.txt'));
    await settle();
    backend.change('/d/a.txt', 'second version');
    await act(async () => backend.shell.emit('file-changed', '/d/a.txt'));
    await settle();
    expect(layer('/d/a.txt').querySelector('textarea')!.value).toBe('second version');

    await act(async () => backend.shell.emit('open-file', '/d/b.pdf'));
    await settle();
    expect(row('/d/b.pdf')).toBeTruthy();
    expect(layer('/d/b.pdf')).toBeTruthy();
  });

  it('shows the conflict dialog with its exact text when an edited file changes', async () => {
    const backend = installFakeBackend({ '/d/a.txt': 'first' });
    await render();
    await act(async () => void (await ws.open('/d/a.txt')));
    await settle();
    await type(layer('/d/a.txt').querySelector('textarea')!, 'mine');
    backend.change('/d/a.txt', 'theirs');
    await act(async () => ws.reload('/d/a.txt'));
    const conflict = dialog('conflict')!;
    expect(conflict.getAttribute('role')).toBe('alertdialog');
    expect(conflict.textContent).toContain(
      '“a.txt” changed outside Tessel while you have unsaved edits. Reload from disk to discard your edits, or keep your version and ignore the on-disk change.',
    );
    await click(button(conflict, 'Reload from disk'));
    await settle();
    expect(layer('/d/a.txt').querySelector('textarea')!.value).toBe('theirs');
  });

  it('closes with Ctrl+W, reopens with Ctrl+Shift+T and cycles with Ctrl+Tab', async () => {
    installFakeBackend({ '/d/a.txt': 'a', '/d/b.txt': 'b', '/d/c.txt': 'c' });
    await render();
    for (const path of ['/d/a.txt', '/d/b.txt', '/d/c.txt']) await act(async () => void (await ws.open(path)));
    await press('Tab');
    expect(ws.getState().activePath).toBe('/d/a.txt');
    await press('Tab', { shiftKey: true });
    expect(ws.getState().activePath).toBe('/d/c.txt');
    await press('w');
    expect(rows().map((el) => el.dataset.tlTab)).toEqual(['/d/a.txt', '/d/b.txt']);
    await press('T', { shiftKey: true });
    await settle();
    expect(rows().map((el) => el.dataset.tlTab)).toEqual(['/d/a.txt', '/d/b.txt', '/d/c.txt']);
    expect(ws.getState().activePath).toBe('/d/c.txt');
  });

  it('hands the find bar to the active pane once Ctrl+F opens it', async () => {
    installFakeBackend({ '/d/a.txt': 'a', '/d/b.txt': 'b' });
    await render();
    await act(async () => void (await ws.open('/d/a.txt')));
    await act(async () => void (await ws.open('/d/b.txt')));
    await settle();
    expect(container.querySelector('[aria-label="Find text"]')).toBeNull();
    await press('f');
    await settle();
    const field = container.querySelector('[aria-label="Find text"]')!;
    expect(layer('/d/b.txt').contains(field)).toBe(true);
  });

  it('shows a refused format in the error dialog until it is closed', async () => {
    installFakeBackend();
    await render();
    await act(async () => void (await ws.open('/d/deck.pptx')));
    const error = dialog('error')!;
    expect(error.textContent).toContain('Couldn’t open that');
    expect(error.textContent).toContain("Tessel can't open PPTX files yet.");
    await click(button(error, 'Close error'));
    expect(dialog('error')).toBeNull();
  });

  it('opens a typed address from the URL dialog and refuses nonsense inline', async () => {
    installFakeBackend();
    await render();
    await click(button(container, 'Open URL…'));
    const urlDialog = dialog('open-url')!;
    const input = urlDialog.querySelector('input')!;
    const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
    await act(async () => {
      setValue.call(input, 'nonsense');
      input.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await click(button(urlDialog, 'Open'));
    expect(urlDialog.textContent).toContain('Enter a URL, localhost preview, bare domain, or local file path.');
    await act(async () => {
      setValue.call(input, 'localhost:5173');
      input.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await click(button(urlDialog, 'Open'));
    expect(dialog('open-url')).toBeNull();
    expect(row('web:http://localhost:5173').textContent).toContain('Live: localhost:5173');
  });

  it('guards the window close and asks before quitting with an edited Markdown file', async () => {
    const backend = installFakeBackend({ '/d/a.md': 'a' });
    await render();
    await vi.waitFor(() => expect(backend.shell.call).toHaveBeenCalledWith('guard_close', { enabled: true }));
    await act(async () => void (await ws.open('/d/a.md')));
    await act(async () => ws.onChangeView('source'));
    await vi.waitFor(() => expect(layer('/d/a.md').querySelector('textarea')).not.toBeNull(), { timeout: 10000 });
    await type(layer('/d/a.md').querySelector('textarea')!, 'a, edited');
    await act(async () => backend.shell.emit('close-requested', null));
    const ask = dialog('unsaved-changes')!;
    expect(ask.getAttribute('role')).toBe('alertdialog');
    expect(ask.querySelector('[data-tl-unsaved-list]')!.textContent).toBe('a.md');
    expect(backend.shell.callNames()).toContain('close_answered');
    expect(backend.shell.callNames()).not.toContain('destroy_window');
    await click(button(ask, 'Quit without saving'));
    await vi.waitFor(() => expect(backend.shell.callNames()).toContain('destroy_window'));
  });

  it('saves with Ctrl+S and asks for a place with Ctrl+Shift+S', async () => {
    const backend = installFakeBackend({ '/d/a.txt': 'a' }, { save_file_dialog: () => '/d/copy.txt' });
    await render();
    await act(async () => void (await ws.open('/d/a.txt')));
    await settle();
    await type(layer('/d/a.txt').querySelector('textarea')!, 'a, saved');
    await press('s');
    await vi.waitFor(() => expect(backend.disk.get('/d/a.txt')!.content).toBe('a, saved'));
    expect(row('/d/a.txt').dataset.tlDirty).toBe('false');
    await press('S', { shiftKey: true });
    await settle();
    expect(backend.disk.get('/d/copy.txt')!.content).toBe('a, saved');
    expect(rows().map((el) => el.dataset.tlTab)).toEqual(['/d/copy.txt']);
  });

  it('says "Restoring session…" while drafts are back and the saved tabs are still opening', async () => {
    localStorage.setItem('tl.session.open', '["untitled:1"]');
    localStorage.setItem('tl.draft.untitled:1', 'draft text');
    let answer: (tabs: unknown) => void = () => {};
    installFakeBackend({}, { load_session: () => new Promise((resolve) => (answer = resolve)) });
    await render();
    await settle();
    expect(rows().map((el) => el.dataset.tlTab)).toEqual(['untitled:1']);
    expect(container.querySelector('[data-tl-restoring]')?.textContent).toBe('Restoring session…');
    await act(async () => answer([]));
    await settle();
    expect(container.querySelector('[data-tl-restoring]')).toBeNull();
    expect(row('untitled:1').dataset.tlActive).toBe('true');
    expect(layer('untitled:1').querySelector('textarea')!.value).toBe('draft text');
  });
});
