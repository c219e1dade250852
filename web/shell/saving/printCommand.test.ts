import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { PRINT_WEB_UNSUPPORTED } from '../../panes/web';
import { installFakeShell, removeFakeShell, type FakeShell } from '../testShell';
import type { PaneHooksContext } from '../workspace/descriptor';
import { PRINT_FAILED } from './print';
import { onPrint } from './printCommand';
import type { Saver } from './saver';
import { createTestHost, doc, type TestHost } from './testHost';

let shell: FakeShell;
let printOpens: boolean;
let host: TestHost;

const context = (): PaneHooksContext => ({ host, saver: {} as Saver });
const toasts = () => host.toasts.map((t) => t.text);
const printCalls = () => shell.invoke.mock.calls.filter(([c]) => c === 'print_current_webview').length;

beforeEach(() => {
  printOpens = true;
  host = createTestHost();
  shell = installFakeShell({
    print_current_webview: () => (printOpens ? null : Promise.reject('no dialog')),
  });
});
afterEach(() => {
  removeFakeShell();
  vi.useRealTimers();
});

describe('the print command', () => {
  it('refuses web tabs with a toast', async () => {
    await onPrint(doc('web:https://a.org', { format: 'web' }), context());
    expect(toasts()).toEqual([PRINT_WEB_UNSUPPORTED]);
    expect(printCalls()).toBe(0);
  });

  it.each([
    ['a pane function that answers false', () => false],
    ['a pane function that throws', () => Promise.reject(new Error('boom'))],
    ['no pane function', null],
  ])('a PDF with %s reports the failure', async (_name, fn) => {
    if (fn) host.printFns.set('/d/a.pdf', fn);
    await onPrint(doc('/d/a.pdf', { format: 'pdf' }), context());
    expect(toasts()).toEqual([PRINT_FAILED]);
    expect(printCalls()).toBe(0);
  });

  it('a PDF prints through its pane function', async () => {
    const print = vi.fn(async () => true);
    host.printFns.set('/d/a.pdf', print);
    await onPrint(doc('/d/a.pdf', { format: 'pdf' }), context());
    expect(print).toHaveBeenCalled();
    expect(toasts()).toEqual([]);
  });

  it('a Word document prints through its pane menu', async () => {
    const print = vi.fn();
    host.menus.set('/d/w.docx', { print } as never);
    await onPrint(doc('/d/w.docx', { format: 'docx' }), context());
    expect(print).toHaveBeenCalled();
    expect(printCalls()).toBe(0);
  });

  it('a pane that prints its own rendering cancels the page print', async () => {
    const cancel = (event: Event) => event.preventDefault();
    window.addEventListener('tessel:print', cancel);
    await onPrint(doc('/d/a.md', { format: 'md' }), context());
    window.removeEventListener('tessel:print', cancel);
    expect(printCalls()).toBe(0);
    await onPrint(doc('/d/a.md', { format: 'md' }), context());
    expect(printCalls()).toBe(1);
  });

  it('a print dialog that does not open is reported', async () => {
    printOpens = false;
    await onPrint(doc('/d/a.txt'), context());
    expect(toasts()).toEqual([PRINT_FAILED]);
  });
});
