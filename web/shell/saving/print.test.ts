import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, removeFakeShell, type FakeShell } from '../testShell';
import { PRINT_HOST_LIFETIME_MS, printHtml, printInHost, printPdfBytes, printText, withTimeout, type PdfLoader } from './print';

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
  // A host left over by one test must not reach the next.
  window.dispatchEvent(new Event('afterprint'));
  removeFakeShell();
  vi.useRealTimers();
});

const hosts = () => [...document.querySelectorAll<HTMLElement>('[data-tl-print-host]')];
/** The text each print host holds. */
const hostTexts = () => hosts().map((host) => host.querySelector('pre')?.textContent ?? '');
const printActive = () => document.body.hasAttribute('data-tl-print-active');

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

describe('the print host lifecycle', () => {
  it.each([
    ['the webview reports the end of printing', async () => void window.dispatchEvent(new Event('afterprint'))],
    ['the webview never reports it and the time limit passes', async () => void (await vi.advanceTimersByTimeAsync(PRINT_HOST_LIFETIME_MS))],
  ])('stays while printing and goes when %s', async (_name, end) => {
    vi.useFakeTimers();
    const printing = printHtml('<p>x</p>');
    await vi.advanceTimersByTimeAsync(100);
    expect(await printing).toBe(true);
    await vi.advanceTimersByTimeAsync(PRINT_HOST_LIFETIME_MS - 200);
    expect(hosts()).toHaveLength(1);
    expect(printActive()).toBe(true);
    await end();
    expect(hosts()).toHaveLength(0);
    expect(printActive()).toBe(false);
  });

  it('goes at once, with the error, when filling it fails', async () => {
    await expect(
      printInHost(() => {
        throw new Error('no pages');
      }),
    ).rejects.toThrow('no pages');
    expect(hosts()).toHaveLength(0);
    expect(printActive()).toBe(false);
    expect(printCalls()).toBe(0);
  });

  it('goes at once when the print call is refused, and the next print still works', async () => {
    printOpens = false;
    expect(await printText('first')).toBe(false);
    expect(hosts()).toHaveLength(0);
    expect(printActive()).toBe(false);
    printOpens = true;
    expect(await printText('second')).toBe(true);
    expect(hostTexts()).toEqual(['second']);
  });

  it('two quick prints leave one host, with the newer content, printed once', async () => {
    const first = printText('first');
    const second = printText('second');
    expect(await Promise.all([first, second])).toEqual([true, true]);
    expect(hostTexts()).toEqual(['second']);
    expect(printCalls()).toBe(1);
    window.dispatchEvent(new Event('afterprint'));
    expect(hosts()).toHaveLength(0);
    expect(printActive()).toBe(false);
  });

  it('a print while the host of the last one still waits replaces that host', async () => {
    expect(await printText('first')).toBe(true);
    expect(await printText('second')).toBe(true);
    expect(hostTexts()).toEqual(['second']);
    expect(printCalls()).toBe(2);
    window.dispatchEvent(new Event('afterprint'));
    expect(hosts()).toHaveLength(0);
    expect(printActive()).toBe(false);
  });
});

describe('printing a text', () => {
  it('puts the text in as one text node, never as markup', async () => {
    const text = '<b>bold?</b> &amp; <img src=x onerror="alert(1)">\n\tindented\r\nlast line';
    expect(await printText(text)).toBe(true);
    const block = hosts()[0]!.querySelector('pre')!;
    expect(block.childNodes).toHaveLength(1);
    expect(block.firstChild!.nodeType).toBe(Node.TEXT_NODE);
    expect(block.textContent).toBe(text);
    expect(hosts()[0]!.querySelector('b, img')).toBeNull();
    expect(printCalls()).toBe(1);
  });

  it.each([
    [{}, 'reading', /--doc-font/],
    [{ mono: false }, 'reading', /--doc-font/],
    [{ mono: true }, 'mono', /Mono/],
  ])('with %j wraps long lines, in black on white, in the %s face', async (options, face, family) => {
    await printText('x'.repeat(5000), options);
    const block = hosts()[0]!.querySelector<HTMLElement>('pre')!;
    expect(block.getAttribute('data-tl-print-text')).toBe(face);
    expect(block.style.whiteSpace).toBe('pre-wrap');
    expect(block.style.overflowWrap).toBe('anywhere');
    expect(block.style.fontFamily).toMatch(family);
    expect(block.style.color).toBe('rgb(0, 0, 0)');
    expect(block.style.background).toMatch(/rgb\(255, 255, 255\)|#fff/);
  });

  it('an empty text still prints, as an empty page', async () => {
    expect(await printText('')).toBe(true);
    expect(hosts()[0]!.querySelector('pre')!.textContent).toBe('');
  });
});
