import { EditorSelection } from '@codemirror/state';
import { undo, undoDepth } from '@codemirror/commands';
import { language as languageFacet } from '@codemirror/language';
import type { EditorView } from '@codemirror/view';
import { act } from 'react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import type { SearchProvider } from '../../shell/find/types';
import { DEFAULT_SETTINGS, SETTINGS_KEY, SettingsProvider, type Settings } from '../../shell/settings';
import { render, stubLayout } from '../../shell/testRender';
import { SLICED_BUILD_CHARS } from './document';
import { flushPendingEdits } from '../../shell/saving';
import { DEFERRED_REPORT_CHARS, LARGE_CHANGE_DELAY_MS } from '../../shell/services';
import { TextEditor, type TextEditorProps } from './TextEditor';

beforeAll(stubLayout);

// A long text here builds within one task; these tests look at the editor between tasks, so every
// slice gets its own.
vi.mock('./document', async (load) => {
  const actual = await load<typeof import('./document')>();
  return { ...actual, buildDocument: (text: string, cancelled: () => boolean) => actual.buildDocument(text, cancelled, undefined, 0) };
});

interface Mounted {
  container: HTMLElement;
  view(): EditorView;
  update(next: Partial<TextEditorProps>): Promise<void>;
  unmount(): Promise<void>;
}

let mounted: Mounted[] = [];

afterEach(async () => {
  for (const m of mounted) await m.unmount();
  mounted = [];
  localStorage.clear();
  vi.useRealTimers();
});

async function mount(props: Partial<TextEditorProps> & { text: string }, settings: Partial<Settings> = {}): Promise<Mounted> {
  localStorage.setItem(SETTINGS_KEY, JSON.stringify({ ...DEFAULT_SETTINGS, ...settings }));
  let view: EditorView | null = null;
  let current: TextEditorProps = {
    onChange: () => {},
    ...props,
    onEditorReady: (editor) => {
      view = editor;
      props.onEditorReady?.(editor);
    },
  };
  const node = () => (
    <SettingsProvider>
      <TextEditor {...current} />
    </SettingsProvider>
  );
  const rendered = await render(node());
  let alive = true;
  const handle: Mounted = {
    container: rendered.container,
    view: () => {
      if (!view) throw new Error('no editor');
      return view;
    },
    update: async (next) => {
      current = { ...current, ...next };
      await rendered.rerender(node());
    },
    unmount: async () => {
      if (!alive) return;
      alive = false;
      await rendered.unmount();
    },
  };
  mounted.push(handle);
  return handle;
}

function typeAt(view: EditorView, at: number, insert: string): void {
  act(() => {
    view.dispatch({ changes: { from: at, insert }, userEvent: 'input.type' });
  });
}

function key(view: EditorView, init: KeyboardEventInit): KeyboardEvent {
  const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
  act(() => {
    view.contentDOM.dispatchEvent(event);
  });
  return event;
}

function button(container: HTMLElement, title: string): HTMLButtonElement {
  const found = container.querySelector<HTMLButtonElement>(`button[title="${title}"]`);
  if (!found) throw new Error(`no button "${title}"`);
  return found;
}

async function press(element: HTMLElement): Promise<void> {
  await act(async () => element.click());
}

describe('TextEditor', () => {
  it('mounts with the text, as a plain text editor in the reading face', async () => {
    const m = await mount({ text: 'first line\nsecond' });
    const root = m.container.querySelector('[data-tl-text-editor]')!;
    expect(root).not.toBeNull();
    expect(root.querySelector('.cm-content')!.textContent).toContain('first line');
    expect(root.querySelector('[data-tl-density]')!.getAttribute('data-tl-density')).toBe('reading');
    const content = m.view().contentDOM;
    expect(content.getAttribute('aria-label')).toBe('Source editor');
    expect(content.getAttribute('spellcheck')).toBe('true');
    expect(root.querySelector('[role="toolbar"]')).toBeNull();
    expect(root.querySelector('.cm-tl-lineSelect')).not.toBeNull();
    expect(root.querySelector('.cm-lineNumbers')).toBeNull();
  });

  it.each([
    [{ wordWrap: true, spellcheck: true }, 'plain', false, true, 'true'],
    [{ wordWrap: false, spellcheck: true }, 'plain', false, false, 'true'],
    [{ wordWrap: false, spellcheck: true }, 'markdown', false, true, 'true'],
    [{ wordWrap: true, spellcheck: false }, 'html', false, true, 'false'],
    [{ wordWrap: true, spellcheck: true }, 'plain', true, true, 'false'],
  ] as const)('settings %j in %s (read-only %s): wraps %s, spellcheck %s', async (settings, language, readOnly, wraps, spell) => {
    const m = await mount({ text: 'x', language, readOnly }, settings);
    expect(m.view().contentDOM.classList.contains('cm-lineWrapping')).toBe(wraps);
    expect(m.view().contentDOM.getAttribute('spellcheck')).toBe(spell);
  });

  it('reports every edit with the whole text', async () => {
    const onChange = vi.fn();
    const m = await mount({ text: 'abc', onChange });
    typeAt(m.view(), 3, 'd');
    typeAt(m.view(), 0, '>');
    expect(onChange.mock.calls).toEqual([['abcd'], ['>abcd']]);
  });

  it('takes text from outside without reporting it back', async () => {
    const onChange = vi.fn();
    const m = await mount({ text: 'old text', onChange });
    const view = m.view();
    await m.update({ text: 'new text from disk' });
    expect(m.view()).toBe(view);
    expect(view.state.doc.toString()).toBe('new text from disk');
    expect(onChange).not.toHaveBeenCalled();
    // The owner echoing the user's own edit changes nothing.
    typeAt(view, 0, '!');
    await m.update({ text: '!new text from disk' });
    expect(onChange).toHaveBeenCalledTimes(1);
    expect(view.state.doc.toString()).toBe('!new text from disk');
  });

  it('takes an echo of its own edit that arrives after newer typing as no change', async () => {
    // The owner hands the text back on a later frame; the user may have typed on meanwhile.
    const onChange = vi.fn();
    const m = await mount({ text: '', onChange });
    const view = m.view();
    const type = (text: string) => act(() => view.dispatch(view.state.replaceSelection(text), { userEvent: 'input.type' }));
    type('fro');
    type('m');
    await m.update({ text: 'fro' });
    await m.update({ text: 'from' });
    type(' a draft');
    expect(view.state.doc.toString()).toBe('from a draft');
    // A text from outside after that is still taken, and an old report is no echo any more.
    await m.update({ text: 'reloaded' });
    expect(view.state.doc.toString()).toBe('reloaded');
    await m.update({ text: 'fro' });
    expect(view.state.doc.toString()).toBe('fro');
    expect(onChange.mock.calls.map(([text]) => text)).toEqual(['fro', 'from', 'from a draft']);
  });

  it('tells where it is left as the selection moves, once a frame, and once more when it goes; a hidden editor does not', async () => {
    const onViewStateChange = vi.fn();
    const m = await mount({ text: 'one\ntwo\nthree\n', onViewStateChange });
    const view = m.view();
    const frame = () => act(() => new Promise((resolve) => requestAnimationFrame(() => resolve(undefined))));
    await frame();
    onViewStateChange.mockClear();
    act(() => view.dispatch({ selection: { anchor: 4 } }));
    act(() => view.dispatch({ selection: { anchor: 4, head: 7 } }));
    await frame();
    expect(onViewStateChange.mock.calls).toEqual([[{ anchor: 4, head: 7, scrollTop: 0, scrollLeft: 0 }]]);

    // A tab in the background is hidden: its editor is not where the user is.
    m.container.setAttribute('aria-hidden', 'true');
    act(() => view.dispatch({ selection: { anchor: 1 } }));
    await frame();
    expect(onViewStateChange).toHaveBeenCalledTimes(1);
    m.container.removeAttribute('aria-hidden');

    await m.unmount();
    expect(onViewStateChange.mock.calls.at(-1)).toEqual([{ anchor: 1, head: 1, scrollTop: 0, scrollLeft: 0 }]);
  });

  it('without a save of its own leaves Ctrl+S to the app', async () => {
    const m = await mount({ text: 'x' });
    const key = new KeyboardEvent('keydown', { key: 's', ctrlKey: true, bubbles: true, cancelable: true });
    m.view().contentDOM.dispatchEvent(key);
    expect(key.defaultPrevented).toBe(false);
    const onSave = vi.fn();
    await m.update({ onSave });
    const again = new KeyboardEvent('keydown', { key: 's', ctrlKey: true, bubbles: true, cancelable: true });
    m.view().contentDOM.dispatchEvent(again);
    expect(again.defaultPrevented).toBe(true);
    expect(onSave).toHaveBeenCalledTimes(1);
  });

  it('keeps the caret inside a document whose line breaks are two characters', async () => {
    // "\r\n" is one character in the editor: positions counted in the text would run past its end.
    const m = await mount({ text: 'a\r\nb\r\nc', initialViewState: { anchor: 7, head: 7, scrollTop: 0, scrollLeft: 0 } });
    const view = m.view();
    expect(view.state.selection.main.head).toBe(5);
    act(() => view.dispatch({ selection: { anchor: 5 } }));
    await m.update({ text: 'x\r\ny\r\n' });
    expect(view.state.doc.toString()).toBe('x\ny\n');
    expect(view.state.selection.main.head).toBe(4);
  });

  it('switches language without recreating the editor', async () => {
    const m = await mount({ text: '# Title\n', language: 'plain' });
    const view = m.view();
    expect(view.state.facet(languageFacet)).toBeNull();
    await m.update({ language: 'markdown' });
    expect(view.state.facet(languageFacet)?.name).toBe('markdown');
    expect(m.container.querySelector('.cm-lineNumbers')).not.toBeNull();
    expect(m.container.querySelector('[data-tl-density]')!.getAttribute('data-tl-density')).toBe('source');
    await m.update({ language: 'html' });
    expect(view.state.facet(languageFacet)?.name).toBe('html');
    expect(m.view()).toBe(view);
  });

  it('defaults to Markdown with the Markdown toolbar option', async () => {
    const m = await mount({ text: 'x', markdownToolbar: true });
    expect(m.view().state.facet(languageFacet)?.name).toBe('markdown');
    expect(button(m.container, 'Format source')).not.toBeNull();
  });

  it('runs the Markdown toolbar on the selection, and Mod-b, Mod-i and Mod-k on the keyboard', async () => {
    const onChange = vi.fn();
    const m = await mount({ text: 'one word here\n\n|a|b|\n|---|:---:|\n|10|2|\n', markdownToolbar: true, onChange });
    const view = m.view();
    const select = (from: number, to: number) => act(() => view.dispatch({ selection: EditorSelection.single(from, to) }));
    const mouse = (title: string) => act(() => void button(m.container, title).dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true, button: 0 })));
    const text = () => view.state.doc.toString();
    select(4, 8);
    mouse('Bold (Ctrl+B)');
    expect(text().split('\n')[0]).toBe('one **word** here');
    expect(view.state.sliceDoc(view.state.selection.main.from, view.state.selection.main.to)).toBe('word');
    // The same key takes it off again.
    expect(key(view, { key: 'b', ctrlKey: true }).defaultPrevented).toBe(true);
    expect(text().split('\n')[0]).toBe('one word here');
    key(view, { key: 'i', ctrlKey: true });
    expect(text().split('\n')[0]).toBe('one *word* here');
    mouse('Blockquote');
    expect(text().split('\n')[0]).toBe('> one *word* here');
    mouse('Format tables');
    expect(text().split('\n').slice(2, 5)).toEqual(['| a   | b     |', '| --- | :---: |', '| 10  | 2     |']);
    // A keyboard click (no press) runs a button once.
    select(0, 0);
    await press(button(m.container, 'Horizontal rule'));
    expect(text().startsWith('---\n\n> one')).toBe(true);
    expect(onChange).toHaveBeenLastCalledWith(text());
    expect(m.container.querySelector('[role="toolbar"][aria-label="Markdown toolbar"]')).not.toBeNull();
  });

  it('makes a link through the dialog, from the selection or from the address alone', async () => {
    const m = await mount({ text: 'see the docs now', markdownToolbar: true });
    const view = m.view();
    act(() => view.dispatch({ selection: EditorSelection.single(8, 12) }));
    key(view, { key: 'k', ctrlKey: true });
    const dialog = () => document.querySelector<HTMLElement>('[data-tl-dialog="markdown-link"]');
    expect(dialog()).not.toBeNull();
    const address = dialog()!.querySelector<HTMLInputElement>('[data-tl-link-address]')!;
    expect(document.activeElement).toBe(address);
    expect(dialog()!.querySelector<HTMLInputElement>('[data-tl-link-text]')!.value).toBe('docs');
    const insertButton = () => [...dialog()!.querySelectorAll('button')].find((item) => item.textContent === 'Insert')!;
    expect(insertButton().disabled).toBe(true);
    await act(async () => {
      const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
      setter.call(address, 'guide.md');
      address.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await act(async () => void address.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true })));
    expect(view.state.doc.toString()).toBe('see the [docs](guide.md) now');
    expect(dialog()).toBeNull();
    // An image with nothing selected: the text field first; an empty text shows the address.
    act(() => view.dispatch({ selection: EditorSelection.cursor(0) }));
    await act(async () => void button(m.container, 'Image').click());
    expect(document.activeElement).toBe(dialog()!.querySelector('[data-tl-link-text]'));
    const field = dialog()!.querySelector<HTMLInputElement>('[data-tl-link-address]')!;
    await act(async () => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(field, 'x.png');
      field.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await act(async () => insertButton().click());
    expect(view.state.doc.toString()).toBe('![x.png](x.png)see the [docs](guide.md) now');
  });

  it('formats from the toolbar and reports the new text', async () => {
    const onChange = vi.fn();
    const m = await mount({ text: '<div><p>Hi</p></div>', language: 'html', onChange });
    await press(button(m.container, 'Format source'));
    expect(onChange).toHaveBeenLastCalledWith('<div>\n  <p>Hi</p>\n</div>\n');
  });

  it.each([
    [true, 'markdown', 'a  \n\n', 'a\n'],
    [false, 'markdown', 'a  \n\n', 'a  \n\n'],
    [true, 'plain', 'a  \n\n', 'a  \n\n'],
    [true, 'html', '<b>x</b>  ', '<b>x</b>\n'],
  ] as const)('Mod-s with format-on-save %s in %s saves %j as %j', async (formatOnSave, language, text, saved) => {
    let textAtSave = '';
    const m = await mount({ text, language, onSave: () => (textAtSave = m.view().state.doc.toString()) }, { formatOnSave });
    const event = key(m.view(), { key: 's', ctrlKey: true });
    expect(event.defaultPrevented).toBe(true);
    expect(textAtSave).toBe(saved);
  });

  it('lets Tab leave the editor right after Escape, and indents otherwise', async () => {
    const m = await mount({ text: 'x', language: 'markdown' });
    const view = m.view();
    expect(key(view, { key: 'Escape' }).defaultPrevented).toBe(false);
    expect(key(view, { key: 'Tab' }).defaultPrevented).toBe(false);
    expect(view.state.doc.toString()).toBe('x');
    expect(key(view, { key: 'Tab' }).defaultPrevented).toBe(true);
    expect(view.state.doc.toString()).toBe('  x');
    key(view, { key: 'Escape' });
    key(view, { key: 'Shift', shiftKey: true });
    expect(key(view, { key: 'Tab' }).defaultPrevented).toBe(false);
    key(view, { key: 'Escape' });
    key(view, { key: 'a' });
    expect(key(view, { key: 'Tab' }).defaultPrevented).toBe(true);
  });

  it('outdents on Shift+Tab as WebKitGTK reports it, and still leaves after Escape', async () => {
    const m = await mount({ text: '    x', language: 'markdown' });
    const view = m.view();
    const shiftTab = { key: 'Unidentified', code: 'Tab', shiftKey: true };
    expect(key(view, shiftTab).defaultPrevented).toBe(true);
    expect(view.state.doc.toString()).toBe('  x');
    expect(key(view, { key: 'Unidentified', code: 'Tab' }).defaultPrevented).toBe(true);
    expect(view.state.doc.toString()).toBe('    x');
    key(view, { key: 'Escape' });
    expect(key(view, { key: 'Unidentified', code: 'Tab' }).defaultPrevented).toBe(false);
    expect(view.state.doc.toString()).toBe('    x');
  });

  it('wraps the selection in bold and italic markers in Markdown', async () => {
    const m = await mount({ text: 'a word b', language: 'markdown' });
    const view = m.view();
    act(() => view.dispatch({ selection: { anchor: 1, head: 7 } }));
    key(view, { key: 'b', ctrlKey: true });
    expect(view.state.doc.toString()).toBe('a **word** b');
    expect(view.state.sliceDoc(view.state.selection.main.from, view.state.selection.main.to)).toBe('word');
  });

  it('undoes and redoes through the Edit menu events, only when visible', async () => {
    const m = await mount({ text: 'a' });
    const view = m.view();
    typeAt(view, 1, 'b');
    act(() => void window.dispatchEvent(new Event('tessel:undo')));
    expect(view.state.doc.toString()).toBe('a');
    act(() => void window.dispatchEvent(new Event('tessel:redo')));
    expect(view.state.doc.toString()).toBe('ab');
    m.container.setAttribute('aria-hidden', 'true');
    act(() => void window.dispatchEvent(new Event('tessel:undo')));
    expect(view.state.doc.toString()).toBe('ab');
  });

  it('restores the selection and reports the view state when closed', async () => {
    const onViewStateChange = vi.fn();
    const m = await mount({
      text: 'hello world',
      initialViewState: { anchor: 2, head: 500, scrollTop: 0, scrollLeft: 0 },
      onViewStateChange,
    });
    const main = m.view().state.selection.main;
    expect([main.anchor, main.head]).toEqual([2, 11]);
    onViewStateChange.mockClear();
    await m.unmount();
    expect(onViewStateChange).toHaveBeenCalledWith({ anchor: 2, head: 11, scrollTop: 0, scrollLeft: 0 });
  });

  it('goes to a line from the form, clamped; a non-number only closes it', async () => {
    const m = await mount({ text: 'one\ntwo\nthree\nfour', language: 'markdown' });
    const go = async (entry: string) => {
      await press(button(m.container, 'Go to line'));
      const input = m.container.querySelector<HTMLInputElement>('input[aria-label="Line number"]')!;
      const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
      await act(async () => {
        setValue.call(input, entry);
        input.dispatchEvent(new Event('input', { bubbles: true }));
      });
      await act(async () => input.form!.requestSubmit());
      expect(m.container.querySelector('input[aria-label="Line number"]')).toBeNull();
      return m.view().state.selection.main.head;
    };
    expect(await go('3')).toBe(8);
    expect(await go('99')).toBe(14);
    expect(await go('x')).toBe(14);
  });

  it('shows invisible characters on demand', async () => {
    const m = await mount({ text: 'a b\tc', language: 'markdown' });
    expect(m.container.querySelectorAll('.cm-tl-invisibleChar')).toHaveLength(0);
    await press(button(m.container, 'Show invisible characters'));
    const marks = [...m.container.querySelectorAll('.cm-tl-invisibleChar')].map((el) => el.getAttribute('data-tl-ch'));
    expect(marks).toEqual(['·', '→']);
    expect(button(m.container, 'Hide invisible characters')).not.toBeNull();
  });

  it('dims lines other than the caret\'s in focus mode', async () => {
    const m = await mount({ text: 'a\nb', language: 'markdown' });
    expect(m.view().dom.classList.contains('tl-source-focus')).toBe(false);
    await m.update({ sourceFocusMode: true });
    expect(m.view().dom.classList.contains('tl-source-focus')).toBe(true);
  });

  it('places the find bar in its own row above the text', async () => {
    const m = await mount({ text: 'x', findBar: <div data-testbar="">find</div> });
    const bar = m.container.querySelector('[data-tl-text-editor] [data-testbar]')!;
    expect(bar).not.toBeNull();
    expect(bar.closest('.cm-editor')).toBeNull();
  });

  it.each([
    ['markdown', 'ab', '![](data:image/png;base64,AQID)'],
    ['html', 'ab', '<img src="data:image/png;base64,AQID" alt="" />'],
    ['plain', 'ab', null],
  ] as const)('pasting an image in %s embeds it as a data URL', async (language, text, embed) => {
    const m = await mount({ text, language });
    const view = m.view();
    act(() => view.dispatch({ selection: { anchor: 1 } }));
    const file = new File([new Uint8Array([1, 2, 3])], 'shot.png', { type: 'image/png' });
    const event = new Event('paste', { bubbles: true, cancelable: true });
    Object.defineProperty(event, 'clipboardData', { value: { files: [file], getData: () => '', types: ['Files'] } });
    act(() => void view.contentDOM.dispatchEvent(event));
    if (embed === null) {
      await act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
      expect(view.state.doc.toString()).toBe(text);
      return;
    }
    expect(event.defaultPrevented).toBe(true);
    // The file is read asynchronously.
    await vi.waitFor(() => expect(view.state.doc.toString()).toBe(`a${embed}b`));
    expect(view.state.selection.main.head).toBe(1 + embed.length);
  });

  it('reports a long document once typing pauses, and at once on save or when the workspace asks', async () => {
    vi.useFakeTimers();
    const onChange = vi.fn();
    const onSave = vi.fn();
    const text = 'x'.repeat(DEFERRED_REPORT_CHARS + 10);
    const m = await mount({ text, onChange, onSave });
    await act(() => vi.runAllTimersAsync());
    const view = m.view();
    typeAt(view, text.length, 'a');
    typeAt(view, text.length + 1, 'b');
    expect(onChange).not.toHaveBeenCalled();
    act(() => void vi.advanceTimersByTime(LARGE_CHANGE_DELAY_MS));
    expect(onChange).toHaveBeenCalledTimes(1);
    expect(onChange.mock.calls[0][0].endsWith('xab')).toBe(true);
    typeAt(view, 0, '>');
    key(view, { key: 's', ctrlKey: true });
    expect(onChange).toHaveBeenCalledTimes(2);
    expect(onSave).toHaveBeenCalledTimes(1);
    // Closing or saving from outside the editor takes what it holds back first.
    typeAt(view, 0, '<');
    expect(onChange).toHaveBeenCalledTimes(2);
    act(() => flushPendingEdits());
    expect(onChange).toHaveBeenCalledTimes(3);
    expect(onChange.mock.calls[2][0].startsWith('<>')).toBe(true);
  });

  it('builds a long document between frames behind the skeleton, ending on the newest text', async () => {
    vi.useFakeTimers();
    const onChange = vi.fn();
    const line = 'a line of a long file\r\n';
    const text = line.repeat(Math.ceil((SLICED_BUILD_CHARS + 1) / line.length));
    const m = await mount({ text, onChange, initialViewState: { anchor: 5, head: 9, scrollTop: 0, scrollLeft: 0 } });
    expect(m.container.querySelector('[data-tl-pane-loading]')).not.toBeNull();
    expect(() => m.view()).toThrow();
    // A reload arrives while the document is still being built.
    await m.update({ text: `changed\n${text}` });
    await act(() => vi.runAllTimersAsync());
    const view = m.view();
    expect(m.container.querySelector('[data-tl-pane-loading]')).toBeNull();
    expect(view.state.doc.line(2).text).toBe('a line of a long file');
    expect(view.state.doc.toString()).toBe(`changed\n${text}`.replace(/\r\n/g, '\n'));
    expect(onChange).not.toHaveBeenCalled();
  });

  it('takes a long text from outside in slices, the newest one winning', async () => {
    vi.useFakeTimers();
    const onChange = vi.fn();
    const m = await mount({ text: 'short', onChange });
    const view = m.view();
    const first = 'first reload\n'.repeat(Math.ceil(SLICED_BUILD_CHARS / 13) + 1);
    const second = 'second reload\n'.repeat(Math.ceil(SLICED_BUILD_CHARS / 14) + 1);
    await m.update({ text: first });
    // Nothing changes until the document is built.
    expect(view.state.doc.toString()).toBe('short');
    await m.update({ text: second });
    await act(() => vi.runAllTimersAsync());
    expect(m.view()).toBe(view);
    expect(view.state.doc.toString()).toBe(second);
    expect(onChange).not.toHaveBeenCalled();
  });

  it('keeps what was typed while a long text from outside was being prepared', async () => {
    vi.useFakeTimers();
    const onChange = vi.fn();
    const m = await mount({ text: 'mine', onChange });
    const view = m.view();
    await m.update({ text: 'theirs\n'.repeat(SLICED_BUILD_CHARS / 7 + 1) });
    typeAt(view, 4, '!');
    await act(() => vi.runAllTimersAsync());
    expect(view.state.doc.toString()).toBe('mine!');
    expect(onChange).toHaveBeenLastCalledWith('mine!');
  });

  it('builds nothing once closed while a long document is being prepared', async () => {
    vi.useFakeTimers();
    const onEditorReady = vi.fn();
    const m = await mount({ text: 'x\n'.repeat(SLICED_BUILD_CHARS), onEditorReady, initialViewState: { anchor: 2, head: 2, scrollTop: 0, scrollLeft: 0 } });
    await m.unmount();
    await act(() => vi.runAllTimersAsync());
    expect(onEditorReady).not.toHaveBeenCalled();
  });
});

describe('TextEditor opening a long text at its top', () => {
  const line = (n: number) => `line ${String(n).padStart(6, '0')} of a long file\n`;
  const long = Array.from({ length: Math.ceil(SLICED_BUILD_CHARS / 25) + 10 }, (_, n) => line(n)).join('');

  it('shows the first part at once and takes the rest in outside the undo history, reporting nothing', async () => {
    vi.useFakeTimers();
    const onChange = vi.fn();
    const m = await mount({ text: long, onChange });
    const view = m.view();
    expect(m.container.querySelector('[data-tl-pane-loading]')).toBeNull();
    expect(view.state.doc.length).toBeLessThan(long.length);
    expect(long.startsWith(view.state.doc.toString())).toBe(true);
    await act(() => vi.runAllTimersAsync());
    expect(view.state.doc.toString()).toBe(long);
    expect(undoDepth(view.state)).toBe(0);
    expect(onChange).not.toHaveBeenCalled();
  });

  it.each([
    ['at the start', () => 0],
    ['where the first part ends', (view: EditorView) => view.state.doc.length],
    ['in the middle', (view: EditorView) => view.state.doc.line(3).from],
  ])('keeps what was typed %s before the rest arrived, in its place, and undoes only that', async (_, where) => {
    vi.useFakeTimers();
    const onChange = vi.fn();
    const m = await mount({ text: long, onChange });
    const view = m.view();
    const at = where(view);
    typeAt(view, at, 'TYPED');
    // Nothing is reported while the editor holds only part of the text.
    expect(onChange).not.toHaveBeenCalled();
    await act(() => vi.runAllTimersAsync());
    const expected = long.slice(0, at) + 'TYPED' + long.slice(at);
    expect(view.state.doc.toString()).toBe(expected);
    expect(onChange).toHaveBeenLastCalledWith(expected);
    act(() => void undo(view));
    expect(view.state.doc.toString()).toBe(long);
  });

  it.each([
    ['a save or close asks for held-back edits', async () => act(() => flushPendingEdits())],
    ['the editor closes', async (m: Mounted) => m.unmount()],
  ])('reports the whole text with what was typed, never the first part alone, when %s', async (_, now) => {
    vi.useFakeTimers();
    const onChange = vi.fn();
    const m = await mount({ text: long, onChange });
    typeAt(m.view(), 0, 'TYPED');
    await now(m);
    expect(onChange).toHaveBeenCalledTimes(1);
    expect(onChange).toHaveBeenLastCalledWith(`TYPED${long}`);
  });

  it('puts the rest in before a key acts, so that the end of the document is its real end', async () => {
    vi.useFakeTimers();
    const m = await mount({ text: long });
    const view = m.view();
    key(view, { key: 'End', ctrlKey: true });
    expect(view.state.doc.toString()).toBe(long);
    expect(view.state.selection.main.head).toBe(long.length);
  });

  it('takes a text from outside that arrives before the rest', async () => {
    vi.useFakeTimers();
    const m = await mount({ text: long });
    const view = m.view();
    await m.update({ text: 'reloaded' });
    await act(() => vi.runAllTimersAsync());
    expect(view.state.doc.toString()).toBe('reloaded');
  });
});

describe('TextEditor search provider', () => {
  async function withProvider(text: string, props: Partial<TextEditorProps> = {}) {
    let provider: SearchProvider | null = null;
    const register = vi.fn((next: SearchProvider | null) => {
      provider = next;
    });
    const m = await mount({ text, registerSearchProvider: register, ...props });
    return { m, register, provider: () => provider! };
  }

  const selected = (view: EditorView) => [view.state.selection.main.from, view.state.selection.main.to];

  it('finds, steps with wrapping and highlights the active match', async () => {
    const { m, provider } = await withProvider('aAa');
    const p = provider();
    expect([p.kind, p.canReplace, p.supportsMatchCase, p.supportsWholeWord]).toEqual(['source', true, true, true]);
    expect(p.find('a', { matchCase: false, wholeWord: false })).toEqual({ count: 3, activeIndex: 0 });
    expect(selected(m.view())).toEqual([0, 1]);
    expect(m.container.querySelectorAll('.cm-tl-searchMatch')).toHaveLength(3);
    expect(m.container.querySelectorAll('.cm-tl-searchMatchActive')).toHaveLength(1);
    expect(p.prev()).toEqual({ count: 3, activeIndex: 2 });
    expect(selected(m.view())).toEqual([2, 3]);
    expect(p.next()).toEqual({ count: 3, activeIndex: 0 });
    expect(p.find('a', { matchCase: true, wholeWord: false })).toEqual({ count: 2, activeIndex: 0 });
    p.close();
    expect(m.container.querySelectorAll('.cm-tl-searchMatch, .cm-tl-searchMatchActive')).toHaveLength(0);
  });

  it.each([
    ['replaceAll', 'aAa', 'a', false, 'b', 'bbb', { count: 0, activeIndex: -1 }],
    ['replaceAll', 'aAa', 'a', true, 'b', 'bAb', { count: 0, activeIndex: -1 }],
    ['replace', 'cat concat cat', 'cat', false, 'dog', 'dog concat cat', { count: 2, activeIndex: 0 }],
  ] as const)('%s in %j of %j (match case %s) by %j', async (method, text, query, matchCase, by, expected, state) => {
    const onChange = vi.fn();
    const { m, provider } = await withProvider(text, { onChange });
    provider().find(query, { matchCase, wholeWord: false });
    expect(provider()[method]!(by)).toEqual(state);
    expect(m.view().state.doc.toString()).toBe(expected);
    expect(onChange).toHaveBeenLastCalledWith(expected);
  });

  it('clears for an empty query and collapses a selection when nothing matches', async () => {
    const { m, provider } = await withProvider('some text');
    act(() => m.view().dispatch({ selection: { anchor: 0, head: 4 } }));
    expect(provider().find('zzz', { matchCase: false, wholeWord: false })).toEqual({ count: 0, activeIndex: -1 });
    expect(selected(m.view())).toEqual([4, 4]);
    expect(provider().find('', { matchCase: false, wholeWord: false })).toEqual({ count: 0, activeIndex: -1 });
    expect(provider().next()).toEqual({ count: 0, activeIndex: -1 });
  });

  it('searches again when the text is replaced from outside', async () => {
    const { m, provider } = await withProvider('one match');
    expect(provider().find('o', { matchCase: false, wholeWord: false })).toEqual({ count: 1, activeIndex: 0 });
    await m.update({ text: 'foo boo' });
    expect(m.container.querySelectorAll('.cm-tl-searchMatch')).toHaveLength(4);
    expect(provider().next()).toEqual({ count: 4, activeIndex: 1 });
  });

  it('offers no replacing in a read-only editor and re-registers when that changes', async () => {
    const { m, provider, register } = await withProvider('aaa', { readOnly: true });
    expect(provider().canReplace).toBe(false);
    provider().find('a', { matchCase: false, wholeWord: false });
    expect(provider().replaceAll!('b')).toEqual({ count: 3, activeIndex: 0 });
    expect(m.view().state.doc.toString()).toBe('aaa');
    await m.update({ readOnly: false });
    expect(provider().canReplace).toBe(true);
    await m.unmount();
    expect(register).toHaveBeenLastCalledWith(null);
  });
});
