// The print host that panes (and the PDF fallback) use to print something
// other than the page as it is shown — the host is the only thing on paper
// while it exists — and the helpers that fill it.
import { printCurrentWebview } from '../bridge';

export const PRINT_FAILED = "Couldn't open print dialog";
export const PRINT_EVENT = 'tessel:print';

/** How long the host stays when the webview never reports the end of printing. */
export const PRINT_HOST_LIFETIME_MS = 90000;
export const PDF_OPEN_TIMEOUT_MS = 20000;
export const PDF_PAGE_TIMEOUT_MS = 20000;
export const PDF_RENDER_TIMEOUT_MS = 30000;
export const PDF_DATA_TIMEOUT_MS = 15000;
export const PDF_FETCH_TIMEOUT_MS = 15000;
const PDF_RENDER_SCALE = 2;

// ---------------------------------------------------------------------------
// The print host

function twoFrames(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve())));
}

/** Fails with `message` unless `promise` settles within `ms`. */
export function withTimeout<T>(promise: Promise<T>, ms: number, message: string): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(message)), ms);
    promise.then(
      (value) => {
        clearTimeout(timer);
        resolve(value);
      },
      (err: unknown) => {
        clearTimeout(timer);
        reject(err);
      },
    );
  });
}

/** Takes the print host of the print before away; set while a host is on the page. */
let removeCurrentHost: (() => void) | null = null;

/**
 * Puts content into a print host, prints the webview, and takes the host away
 * after printing (or after a long wait, or at once on an error). Answers
 * whether the print dialog opened. One host at a time: a new print takes the
 * host of an earlier one away, so only the newest content is ever on paper
 * (an earlier print that had not reached the dialog yet then prints nothing
 * and answers true: the newer one stands for it).
 */
export async function printInHost(fill: (host: HTMLDivElement) => void | Promise<void>): Promise<boolean> {
  removeCurrentHost?.();
  const body = document.body;
  const host = document.createElement('div');
  host.setAttribute('data-tl-print-host', '');
  body.appendChild(host);
  body.setAttribute('data-tl-print-active', '');
  let timer: ReturnType<typeof setTimeout> | null = null;
  const cleanup = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
    window.removeEventListener('afterprint', cleanup);
    host.remove();
    if (removeCurrentHost === cleanup) removeCurrentHost = null;
    if (!document.querySelector('[data-tl-print-host]')) body.removeAttribute('data-tl-print-active');
  };
  removeCurrentHost = cleanup;
  try {
    await fill(host);
    await twoFrames();
    // A newer print took this host away meanwhile: that print stands for this one.
    if (!host.isConnected) return true;
    // Listening before the call: the webview may report the end of printing before the call returns.
    window.addEventListener('afterprint', cleanup);
    if (!(await printCurrentWebview())) {
      cleanup();
      return false;
    }
  } catch (err) {
    cleanup();
    throw err;
  }
  if (host.isConnected) timer = setTimeout(cleanup, PRINT_HOST_LIFETIME_MS);
  return true;
}

/** Prints an HTML text as it is. */
export function printHtml(html: string): Promise<boolean> {
  return printInHost((host) => {
    host.innerHTML = html;
  });
}

/** Prints HTML inside a shadow root, so its styles neither leak out nor get overridden. */
export function printHtmlIsolated(html: string): Promise<boolean> {
  return printInHost((host) => {
    const root = host.attachShadow({ mode: 'open' });
    root.innerHTML = `<style>*{-webkit-print-color-adjust:exact;print-color-adjust:exact;}</style>${html}`;
  });
}

export interface PrintTextOptions {
  /** Set in the monospace face (source); otherwise in the document's reading face. */
  mono?: boolean;
}

const PRINT_MONO_FACE = "'JetBrains Mono', 'Spline Sans Mono', ui-monospace, monospace";
const PRINT_READING_FACE = "var(--doc-font, 'Source Serif 4', Georgia, serif)";
/** How long printing waits for the face to load before it prints with what is there. */
const PRINT_FONT_WAIT_MS = 3000;

/**
 * Prints a plain text as one block that flows over as many pages as it needs:
 * long lines wrap at the page edge, black on white, padded like a printed
 * document. The text goes in as a single text node, so nothing in it is read
 * as markup.
 */
export function printText(text: string, { mono = false }: PrintTextOptions = {}): Promise<boolean> {
  return printInHost(async (host) => {
    const block = document.createElement('pre');
    block.setAttribute('data-tl-print-text', mono ? 'mono' : 'reading');
    Object.assign(block.style, {
      margin: '0',
      // The page's own margins stay 0 (see the print style sheet): the first sheet gets these, every sheet the sides.
      padding: '0.7in 0.8in',
      whiteSpace: 'pre-wrap',
      overflowWrap: 'anywhere',
      wordBreak: 'break-word',
      tabSize: '4',
      fontFamily: mono ? PRINT_MONO_FACE : PRINT_READING_FACE,
      fontSize: mono ? '9.5pt' : '11pt',
      lineHeight: mono ? '1.45' : '1.5',
      color: '#000',
      background: '#fff',
    });
    block.textContent = text;
    host.append(block);
    // A face not loaded yet would print blank (the monospace faces block until they load).
    const fonts = document.fonts as FontFaceSet | undefined;
    if (fonts) {
      const face = `${block.style.fontSize} ${getComputedStyle(block).fontFamily || block.style.fontFamily}`;
      await withTimeout(fonts.load(face, text.slice(0, 512)), PRINT_FONT_WAIT_MS, 'font load timed out').catch(() => {});
    }
  });
}

/** Prints one image at full width, once it has decoded. */
export function printImageUrl(url: string): Promise<boolean> {
  return printInHost(async (host) => {
    const img = document.createElement('img');
    img.src = url;
    img.style.width = '100%';
    img.style.display = 'block';
    host.appendChild(img);
    await img.decode();
  });
}

// ---------------------------------------------------------------------------
// PDF as page images

/** The parts of PDF.js the print path uses. */
export interface PdfViewport {
  width: number;
  height: number;
}
export interface PdfPage {
  getViewport(options: { scale: number }): PdfViewport;
  render(options: { canvasContext: CanvasRenderingContext2D; viewport: PdfViewport }): { promise: Promise<unknown> };
  cleanup?(): unknown;
}
export interface PdfDocument {
  numPages: number;
  getPage(n: number): Promise<PdfPage>;
  getData(): Promise<Uint8Array>;
  destroy?(): unknown;
}
export interface PdfLoader {
  getDocument(source: { data: Uint8Array }): { promise: Promise<PdfDocument> };
}

export interface PageImage {
  dataUrl: string;
  widthPt: number;
  heightPt: number;
}

/** Renders every page to a PNG at twice the size; sizes are given back in points. */
export async function renderPdfPages(bytes: Uint8Array, pdfjs: PdfLoader): Promise<PageImage[]> {
  const pdf = await withTimeout(pdfjs.getDocument({ data: bytes }).promise, PDF_OPEN_TIMEOUT_MS, 'pdf.js getDocument timed out');
  const pages: PageImage[] = [];
  try {
    for (let n = 1; n <= pdf.numPages; n += 1) {
      const page = await withTimeout(pdf.getPage(n), PDF_PAGE_TIMEOUT_MS, `pdf.js getPage(${n}) timed out`);
      const viewport = page.getViewport({ scale: PDF_RENDER_SCALE });
      const canvas = document.createElement('canvas');
      canvas.width = Math.ceil(viewport.width);
      canvas.height = Math.ceil(viewport.height);
      const context = canvas.getContext('2d');
      if (!context) throw new Error('canvas is not available');
      await withTimeout(page.render({ canvasContext: context, viewport }).promise, PDF_RENDER_TIMEOUT_MS, `pdf.js render(page ${n}) timed out`);
      pages.push({ dataUrl: canvas.toDataURL('image/png'), widthPt: viewport.width / PDF_RENDER_SCALE, heightPt: viewport.height / PDF_RENDER_SCALE });
      page.cleanup?.();
    }
  } finally {
    void pdf.destroy?.();
  }
  return pages;
}

/** The host's markup for page images: the sheet size of the first page, one image per sheet. */
export function pageImagesMarkup(pages: readonly PageImage[]): string {
  const first = pages[0];
  if (!first) return '';
  const rule = `<style>@page { size: ${first.widthPt}pt ${first.heightPt}pt; margin: 0; }</style>`;
  const images = pages
    .map((page) => `<img src="${page.dataUrl}" alt="" style="display:block;width:99.5%;margin:0 auto;break-inside:avoid;page-break-inside:avoid;">`)
    .join('');
  return rule + images;
}

/** Prints PDF bytes; a document without pages prints nothing. */
export async function printPdfBytes(bytes: Uint8Array, pdfjs: PdfLoader): Promise<boolean> {
  const pages = await renderPdfPages(bytes, pdfjs);
  if (pages.length === 0) return false;
  return printInHost((host) => {
    host.innerHTML = pageImagesMarkup(pages);
  });
}

export async function printPdfDocument(pdf: PdfDocument, pdfjs: PdfLoader): Promise<boolean> {
  const bytes = await withTimeout(pdf.getData(), PDF_DATA_TIMEOUT_MS, 'pdf.js getData timed out');
  return printPdfBytes(bytes, pdfjs);
}

export async function printPdfUrl(url: string, pdfjs: PdfLoader): Promise<boolean> {
  const bytes = await withTimeout(
    fetch(url).then(async (response) => new Uint8Array(await response.arrayBuffer())),
    PDF_FETCH_TIMEOUT_MS,
    'pdf byte fetch timed out',
  );
  return printPdfBytes(bytes, pdfjs);
}
