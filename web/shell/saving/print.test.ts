import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, removeFakeShell, type FakeShell } from '../testShell';
import { onPrint, PRINT_FAILED, PRINT_WEB_UNSUPPORTED, printHtml, printPdfBytes, withTimeout, type PdfLoader, type PrintHooks } from './print';
import { doc } from './testHost';

let shell: FakeShell;
let printOpens: boolean;

function hooks(overrides: Partial<PrintHooks> = {}): PrintHooks & { toasts: string[] } {
  const toasts: string[] = [];
  return { pdfPrint: () => null, docxMenu: () => null, toast: (text) => void toasts.push(text), toasts, ...overrides };
}

const printCalls = () => shell.invoke.mock.calls.filter(([c]) => c === 'print_current_webview').length;

beforeEach(() => {
  printOpens = true;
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
    const h = hooks();
    await onPrint(doc('web:https://a.org', { format: 'web' }), h);
    expect(h.toasts).toEqual([PRINT_WEB_UNSUPPORTED]);
    expect(printCalls()).toBe(0);
  });

  it.each([
    ['a pane function that answers false', () => false],
    ['a pane function that throws', () => Promise.reject(new Error('boom'))],
  ])('a PDF with %s reports the failure', async (_name, fn) => {
    const h = hooks({ pdfPrint: () => fn });
    await onPrint(doc('/d/a.pdf', { format: 'pdf' }), h);
    expect(h.toasts).toEqual([PRINT_FAILED]);
  });

  it('a PDF without a pane function prints from its stream URL', async () => {
    const printPdfUrl = vi.fn(async () => true);
    const h = hooks({ printPdfUrl });
    await onPrint(doc('/d/a.pdf', { format: 'pdf', assetUrl: 'tessel-stream://localhost/x' }), h);
    expect(printPdfUrl).toHaveBeenCalledWith('tessel-stream://localhost/x');
    expect(h.toasts).toEqual([]);
  });

  it('a Word document prints through its pane menu', async () => {
    const print = vi.fn();
    await onPrint(doc('/d/w.docx', { format: 'docx' }), hooks({ docxMenu: () => ({ print }) }));
    expect(print).toHaveBeenCalled();
    expect(printCalls()).toBe(0);
  });

  it('a pane that prints its own rendering cancels the page print', async () => {
    const cancel = (event: Event) => event.preventDefault();
    window.addEventListener('tessel:print', cancel);
    await onPrint(doc('/d/a.md', { format: 'md' }), hooks());
    window.removeEventListener('tessel:print', cancel);
    expect(printCalls()).toBe(0);
    await onPrint(doc('/d/a.md', { format: 'md' }), hooks());
    expect(printCalls()).toBe(1);
  });

  it('a print dialog that does not open is reported', async () => {
    printOpens = false;
    const h = hooks();
    await onPrint(doc('/d/a.txt'), h);
    expect(h.toasts).toEqual([PRINT_FAILED]);
  });
});

describe('the print host', () => {
  it('holds the content while printing and goes away after printing', async () => {
    expect(await printHtml('<p>hello</p>')).toBe(true);
    const host = document.querySelector('[data-tl-print-host]');
    expect(host?.innerHTML).toBe('<p>hello</p>');
    expect(document.body.hasAttribute('data-tl-print-active')).toBe(true);
    window.dispatchEvent(new Event('afterprint'));
    expect(document.querySelector('[data-tl-print-host]')).toBeNull();
    expect(document.body.hasAttribute('data-tl-print-active')).toBe(false);
  });

  it('goes away at once when the dialog does not open', async () => {
    printOpens = false;
    expect(await printHtml('<p>x</p>')).toBe(false);
    expect(document.querySelector('[data-tl-print-host]')).toBeNull();
  });

  it('a PDF without pages prints nothing', async () => {
    const pdfjs: PdfLoader = {
      getDocument: () => ({ promise: Promise.resolve({ numPages: 0, getPage: vi.fn(), getData: vi.fn() }) }),
    };
    expect(await printPdfBytes(new Uint8Array([1]), pdfjs)).toBe(false);
    expect(printCalls()).toBe(0);
  });

  it('a step that hangs fails with its own message', async () => {
    vi.useFakeTimers();
    const pending = withTimeout(new Promise(() => {}), 20000, 'pdf.js getDocument timed out');
    const check = expect(pending).rejects.toThrow('pdf.js getDocument timed out');
    await vi.advanceTimersByTimeAsync(20000);
    await check;
  });
});
