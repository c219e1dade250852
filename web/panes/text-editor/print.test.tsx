import type { EditorView } from '@codemirror/view';
import { act } from 'react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { render, stubLayout } from '../../shell/testRender';
import { installFakeShell, removeFakeShell, type FakeShell } from '../../shell/testShell';
import { DEFAULT_SETTINGS, SETTINGS_KEY, SettingsProvider } from '../../shell/settings';
import { subscribeToasts } from '../../shell/toasts';
import { PRINT_FAILED } from '../../shell/services';
import { TextEditor, type TextEditorProps } from './TextEditor';

beforeAll(stubLayout);

interface Mounted {
  container: HTMLElement;
  view: EditorView;
  unmount(): Promise<void>;
}

let shell: FakeShell;
let printOpens: boolean;
let mounted: Mounted[] = [];

beforeEach(() => {
  printOpens = true;
  shell = installFakeShell({ print_current_webview: () => (printOpens ? null : Promise.reject('no dialog')) });
  localStorage.setItem(SETTINGS_KEY, JSON.stringify(DEFAULT_SETTINGS));
});

afterEach(async () => {
  for (const m of mounted) await m.unmount();
  mounted = [];
  window.dispatchEvent(new Event('afterprint'));
  removeFakeShell();
  localStorage.clear();
});

async function mount(props: Partial<TextEditorProps> & { text: string }): Promise<Mounted> {
  let view: EditorView | null = null;
  const rendered = await render(
    <SettingsProvider>
      <TextEditor onChange={() => {}} {...props} onEditorReady={(editor) => void (editor && (view = editor))} />
    </SettingsProvider>,
  );
  if (!view) throw new Error('no editor');
  let alive = true;
  const handle: Mounted = {
    container: rendered.container,
    view,
    unmount: async () => {
      if (!alive) return;
      alive = false;
      await rendered.unmount();
    },
  };
  mounted.push(handle);
  return handle;
}

/** Sends the print command as the workspace does; answers whether a pane took it. */
function requestPrint(): boolean {
  const event = new Event('tessel:print', { cancelable: true });
  act(() => void window.dispatchEvent(event));
  return event.defaultPrevented;
}

/** The host is filled, then printed two frames later. */
const printed = () => vi.waitFor(() => expect(printCalls()).toBe(1), { timeout: 10000 });

const printedBlock = () => document.querySelector<HTMLElement>('[data-tl-print-host] pre');
const printCalls = () => shell.invoke.mock.calls.filter(([c]) => c === 'print_current_webview').length;

describe('printing from the text editor', () => {
  it('the shown editor prints its whole current text, typing included', { timeout: 20000 }, async () => {
    const lines = Array.from({ length: 1000 }, (_, i) => `line ${i + 1}`);
    const m = await mount({ text: lines.join('\n') });
    act(() => m.view.dispatch({ changes: { from: m.view.state.doc.length, insert: '\ntyped at the end' }, userEvent: 'input.type' }));
    expect(requestPrint()).toBe(true);
    await printed();
    expect(printedBlock()?.textContent).toBe(`${lines.join('\n')}\ntyped at the end`);
  });

  it('only the shown editor takes the command; a hidden tab leaves it', async () => {
    const hidden = await mount({ text: 'hidden tab text' });
    hidden.container.setAttribute('aria-hidden', 'true');
    expect(requestPrint()).toBe(false);
    expect(printedBlock()).toBeNull();

    await mount({ text: 'shown tab text' });
    expect(requestPrint()).toBe(true);
    await printed();
    expect(printedBlock()?.textContent).toBe('shown tab text');
  });

  it('leaves the command once closed', async () => {
    const m = await mount({ text: 'closed' });
    await m.unmount();
    expect(requestPrint()).toBe(false);
    expect(printedBlock()).toBeNull();
  });

  it.each([
    [{ language: 'plain' }, 'reading'],
    [{ language: 'plain', mono: true }, 'mono'],
    [{ language: 'markdown' }, 'mono'],
    [{ language: 'html' }, 'mono'],
  ] as const)('%j prints in the %s face', async (props, face) => {
    await mount({ text: '# title', ...props });
    expect(requestPrint()).toBe(true);
    await printed();
    expect(printedBlock()?.getAttribute('data-tl-print-text')).toBe(face);
  });

  it('says so when the print dialog does not open', async () => {
    printOpens = false;
    const toasts: string[] = [];
    const stop = subscribeToasts((toast) => void toasts.push(toast.message));
    await mount({ text: 'text' });
    expect(requestPrint()).toBe(true);
    await vi.waitFor(() => expect(toasts).toEqual([PRINT_FAILED]));
    stop();
    expect(printedBlock()).toBeNull();
  });
});
