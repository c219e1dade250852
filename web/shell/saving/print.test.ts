import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, removeFakeShell, type FakeShell } from '../testShell';
import { printHtml, printPdfBytes, withTimeout, type PdfLoader } from './print';

let shell: FakeShell;
let printOpens: boolean;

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
