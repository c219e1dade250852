// Lazy page rendering. Every page has a frame of its real size; an
// intersection observer with a margin of one and a half views above and below
// tells which frames are near the view, and only those hold a canvas, a text
// layer and an annotation layer. Pages that leave are cleared at once unless
// they were slow to draw (see keeping.ts). A change of scale or rotation
// clears everything and observes again.
import type { PDFDocumentProxy, PDFPageProxy, RenderTask } from 'pdfjs-dist/types/src/display/api';
import type { PageViewport } from 'pdfjs-dist/types/src/display/display_utils';
import type { TextLayer } from 'pdfjs-dist/types/src/display/text_layer';
import { canvasPixels, outputScale } from './canvas';
import { pageToClear, SLOW_RENDER_MS } from './keeping';
import type { LinkService } from './links';
import type { Pdfjs } from './pdfjs';
import { normalizeRotation } from './viewState';
import type { Size } from './zoom';

/** The margin above and below the view within which pages render. */
export const RENDER_MARGIN = '150% 0px 150% 0px';
/**
 * Pages whose canvases are drawn at the same time; the rest wait, nearest to the current page
 * first. One at a time: the worker and the main thread give the page in view all they have.
 */
const PARALLEL_RENDERS = 1;

export interface PageEvents {
  /** A page's size at scale 1 (its own and the user rotation applied) differs from its frame's. */
  onSize(page: number, size: Size): void;
  /** A page failed to render (a message), or rendered after failing before (null). */
  onError(page: number, message: string | null): void;
  /** A page's text layer is complete. */
  onTextLayer(page: number, layer: HTMLElement): void;
  /** A page's canvas is on screen. */
  onPainted(page: number): void;
}

/** The element inside a frame that holds the page's canvas and layers. */
export const LAYERS_SELECTOR = '[data-pdf-layers]';

function isCancellation(error: unknown): boolean {
  const name = (error as { name?: unknown } | null)?.name;
  return name === 'RenderingCancelledException' || name === 'AbortException';
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** Gives a canvas's memory back at once instead of when it is collected. */
function release(canvas: HTMLCanvasElement | null): void {
  if (!canvas) return;
  canvas.width = 0;
  canvas.height = 0;
}

export class PageRenderer {
  readonly frames = new Map<number, HTMLElement>();
  readonly visible = new Set<number>();
  private readonly rendered = new Map<number, () => void>();
  private readonly slow = new Map<number, number>();
  private readonly textLayers = new Map<number, HTMLElement>();
  private readonly waiting = new Set<number>();
  /** Text and link layers of drawn pages, built once no canvas is waiting. */
  private readonly layerJobs: (() => void)[] = [];
  /** Canvases of the scale before, stretched to their frames until the page is drawn again. */
  private readonly stale = new Map<number, HTMLElement>();
  private running = 0;
  private observer: IntersectionObserver | null = null;
  private pdfjs: Pdfjs | null = null;
  private doc: PDFDocumentProxy | null = null;
  private scale = 1;
  private rotation = 0;
  private sizeInUse: (page: number) => Size | null = () => null;

  constructor(
    private readonly scroller: HTMLElement,
    private readonly events: PageEvents,
    private readonly linkService: LinkService,
    private readonly currentPage: () => number,
  ) {}

  /** Registers (or, with null, forgets) the frame of a page. */
  setFrame(page: number, frame: HTMLElement | null): void {
    const old = this.frames.get(page);
    if (old === frame) return;
    if (old) {
      this.observer?.unobserve(old);
      this.clear(page);
      this.visible.delete(page);
      this.frames.delete(page);
    }
    if (frame) {
      this.frames.set(page, frame);
      this.observer?.observe(frame);
    }
  }

  /**
   * Shows `doc` at `scale` with the user rotation; `sizeInUse` tells the size (at scale 1) a
   * page's frame has now, so that only a differing rendered size is reported.
   */
  show(pdfjs: Pdfjs, doc: PDFDocumentProxy | null, scale: number, rotation: number, sizeInUse: (page: number) => Size | null): void {
    const same = doc === this.doc && scale === this.scale && rotation === this.rotation;
    this.sizeInUse = sizeInUse;
    if (same && this.observer) return;
    this.pdfjs = pdfjs;
    this.doc = doc;
    this.scale = scale;
    this.rotation = rotation;
    this.restart();
  }

  /** The text layer of a rendered page. */
  textLayer(page: number): HTMLElement | undefined {
    return this.textLayers.get(page);
  }

  get textLayerPages(): ReadonlyMap<number, HTMLElement> {
    return this.textLayers;
  }

  isRendered(page: number): boolean {
    return this.rendered.has(page);
  }

  dispose(): void {
    this.observer?.disconnect();
    this.observer = null;
    this.clearAll();
    for (const page of [...this.stale.keys()]) this.dropStale(page);
    this.doc = null;
  }

  private restart(): void {
    this.observer?.disconnect();
    this.keepStale();
    this.clearAll();
    this.visible.clear();
    if (!this.doc) {
      this.observer = null;
      return;
    }
    this.observer = new IntersectionObserver((entries) => this.onIntersect(entries), { root: this.scroller, rootMargin: RENDER_MARGIN });
    for (const frame of this.frames.values()) this.observer.observe(frame);
    // The current page starts drawing at once: the observer's first report comes only once every
    // frame is laid out, which in a long document is a good part of the wait. Its report then
    // adds the neighbours, or takes the page back if it is not in view after all.
    const current = this.currentPage();
    if (this.frames.has(current)) {
      this.visible.add(current);
      this.waiting.add(current);
      this.pump();
    }
  }

  private onIntersect(entries: IntersectionObserverEntry[]): void {
    for (const entry of entries) {
      const page = Number((entry.target as HTMLElement).dataset.pdfPage);
      if (!Number.isInteger(page) || this.frames.get(page) !== entry.target) continue;
      if (!entry.isIntersecting) this.dropStale(page);
      if (entry.isIntersecting) {
        this.visible.add(page);
        if (!this.rendered.has(page)) this.waiting.add(page);
      } else if (this.visible.delete(page)) {
        this.waiting.delete(page);
        if (this.slow.has(page)) this.slow.set(page, performance.now());
        const target = pageToClear(page, this.slow, this.rendered, this.visible);
        if (target !== null) this.clear(target);
      }
    }
    this.pump();
  }

  private pump(): void {
    while (this.running === 0 && this.waiting.size === 0 && this.layerJobs.length > 0) this.layerJobs.shift()!();
    while (this.running < PARALLEL_RENDERS && this.waiting.size > 0) {
      const current = this.currentPage();
      let next = -1;
      for (const page of this.waiting) if (next < 0 || Math.abs(page - current) < Math.abs(next - current)) next = page;
      this.waiting.delete(next);
      if (!this.visible.has(next) || this.rendered.has(next)) continue;
      this.running += 1;
      void this.render(next).finally(() => {
        this.running -= 1;
        this.pump();
      });
    }
  }

  /**
   * Before a redraw at another scale or rotation: the canvases of the pages in view stay, without
   * their text and links, stretched to their frames, so the view never goes blank meanwhile.
   */
  private keepStale(): void {
    for (const page of this.visible) {
      const layers = this.frames.get(page)?.querySelector<HTMLElement>(LAYERS_SELECTOR);
      const canvas = layers?.querySelector('canvas');
      const cancel = this.rendered.get(page);
      if (!layers || !canvas || !cancel) continue;
      this.rendered.delete(page);
      this.waiting.delete(page);
      if (canvas.closest('[data-pdf-stale]')) {
        // Still showing the placeholder of an earlier scale: it stays while the page draws again.
        cancel();
        continue;
      }
      const placeholder = document.createElement('div');
      placeholder.dataset.pdfStale = '';
      placeholder.style.cssText = 'position:absolute;inset:0;overflow:hidden';
      canvas.style.width = '100%';
      canvas.style.height = '100%';
      placeholder.append(canvas);
      layers.append(placeholder);
      // The page's drawing and layers stop; the canvas, now a placeholder, stays.
      cancel();
      this.stale.set(page, layers);
    }
  }

  private dropStale(page: number): void {
    const layers = this.stale.get(page);
    if (!layers) return;
    this.stale.delete(page);
    for (const placeholder of layers.querySelectorAll('[data-pdf-stale]')) {
      release(placeholder.querySelector('canvas'));
      placeholder.remove();
    }
  }

  private clear(page: number): void {
    this.dropStale(page);
    this.waiting.delete(page);
    this.slow.delete(page);
    const cancel = this.rendered.get(page);
    this.rendered.delete(page);
    cancel?.();
  }

  private clearAll(): void {
    this.waiting.clear();
    this.layerJobs.length = 0;
    for (const page of [...this.rendered.keys()]) this.clear(page);
    this.slow.clear();
  }

  /** Draws a page's canvas; its text and annotation layers follow without holding the queue. */
  private async render(n: number): Promise<void> {
    const frame = this.frames.get(n);
    const doc = this.doc;
    const pdfjs = this.pdfjs;
    const layers = frame?.querySelector<HTMLElement>(LAYERS_SELECTOR);
    if (!frame || !doc || !pdfjs || !layers) return;
    const scale = this.scale;
    let cancelled = false;
    let page: PDFPageProxy | null = null;
    let task: RenderTask | null = null;
    let canvas: HTMLCanvasElement | null = null;
    let text: TextLayer | null = null;
    this.rendered.set(n, () => {
      cancelled = true;
      task?.cancel();
      text?.cancel();
      for (const child of [...layers.children]) if (!child.hasAttribute('data-pdf-stale')) child.remove();
      if (!canvas?.closest('[data-pdf-stale]')) release(canvas);
      this.textLayers.delete(n);
      page?.cleanup();
    });
    try {
      page = await doc.getPage(n);
      if (cancelled) return;
      const rotation = normalizeRotation(page.rotate + this.rotation);
      const viewport = page.getViewport({ scale, rotation });
      this.fitFrame(frame, n, viewport, page.userUnit || 1);
      const ratio = outputScale(window.devicePixelRatio, viewport.width, viewport.height);
      canvas = document.createElement('canvas');
      const pixels = canvasPixels(viewport.width, viewport.height, ratio);
      canvas.width = pixels.width;
      canvas.height = pixels.height;
      canvas.style.width = `${viewport.width}px`;
      canvas.style.height = `${viewport.height}px`;
      const started = performance.now();
      task = page.render({ canvas, viewport, transform: ratio === 1 ? undefined : [pixels.width / viewport.width, 0, 0, pixels.height / viewport.height, 0, 0] });
      await task.promise;
      if (cancelled) return;
      if (performance.now() - started > SLOW_RENDER_MS) this.slow.set(n, performance.now());
      else this.slow.delete(n);
      this.dropStale(n);
      layers.append(canvas);
      this.events.onError(n, null);
      this.events.onPainted(n);
    } catch (error) {
      if (!cancelled && !isCancellation(error)) this.events.onError(n, messageOf(error));
      return;
    }
    const drawn = page;
    this.layerJobs.push(() => {
      if (cancelled) return;
      void this.decorate(n, drawn, layers, () => cancelled, (layer) => (text = layer)).catch((error: unknown) => {
        if (!cancelled && !isCancellation(error)) console.warn('[tessel] pdf page layers', messageOf(error));
      });
    });
  }

  /** The text layer, then the links, of a page whose canvas is drawn. */
  private async decorate(n: number, page: PDFPageProxy, layers: HTMLElement, cancelled: () => boolean, keep: (layer: TextLayer) => void): Promise<void> {
    const pdfjs = this.pdfjs!;
    const viewport = page.getViewport({ scale: this.scale, rotation: normalizeRotation(page.rotate + this.rotation) });
    const textDiv = document.createElement('div');
    textDiv.className = 'textLayer';
    layers.append(textDiv);
    const text = new pdfjs.TextLayer({ textContentSource: page.streamTextContent(), container: textDiv, viewport });
    keep(text);
    await text.render();
    if (cancelled()) return;
    this.textLayers.set(n, textDiv);
    this.events.onTextLayer(n, textDiv);

    const annotations = await page.getAnnotations({ intent: 'display' });
    if (cancelled() || annotations.length === 0) return;
    const div = document.createElement('div');
    div.className = 'annotationLayer';
    layers.append(div);
    const unflipped = viewport.clone({ dontFlip: true });
    const layer = new pdfjs.AnnotationLayer({
      div,
      page,
      viewport: unflipped,
      linkService: this.linkService,
      accessibilityManager: null,
      annotationCanvasMap: null,
      annotationEditorUIManager: null,
      structTreeLayer: null,
      commentManager: null,
      annotationStorage: this.doc?.annotationStorage,
    });
    await layer.render({
      annotations,
      viewport: unflipped,
      div,
      page,
      linkService: this.linkService as never,
      renderForms: false,
      imageResourcesPath: '',
      enableScripting: false,
      hasJSActions: false,
      fieldObjects: null,
    });
  }

  /** Gives the frame the page's rendered size and the scale variables its layers read. */
  private fitFrame(frame: HTMLElement, n: number, viewport: PageViewport, userUnit: number): void {
    frame.style.width = `${viewport.width}px`;
    frame.style.height = `${viewport.height}px`;
    frame.style.setProperty('--scale-factor', String(this.scale));
    frame.style.setProperty('--total-scale-factor', String(this.scale * userUnit));
    frame.style.setProperty('--scale-round-x', '1px');
    frame.style.setProperty('--scale-round-y', '1px');
    const size = { w: viewport.width / this.scale, h: viewport.height / this.scale };
    const shown = this.sizeInUse(n);
    if (!shown || Math.abs(shown.w - size.w) >= 0.5 || Math.abs(shown.h - size.h) >= 0.5) this.events.onSize(n, size);
  }
}
