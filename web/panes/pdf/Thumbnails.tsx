// The thumbnail panel: a virtualised list of page pictures. Only the rows near
// the list's view exist, and a picture is drawn only when it comes near.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { PDFDocumentProxy, RenderTask } from 'pdfjs-dist/types/src/display/api';
import { canvasPixels, outputScale } from './canvas';
import { scrollToShow, THUMB_RENDER_MARGIN, THUMB_ROW_HEIGHT, THUMB_WIDTH, thumbWindow } from './thumbs';
import { normalizeRotation } from './viewState';

interface ThumbnailsProps {
  doc: PDFDocumentProxy;
  pageCount: number;
  current: number;
  rotation: number;
  onPick(page: number): void;
}

export function Thumbnails({ doc, pageCount, current, rotation, onPick }: ThumbnailsProps) {
  const list = useRef<HTMLDivElement>(null);
  const [scrollTop, setScrollTop] = useState(0);
  const [height, setHeight] = useState(0);
  const [root, setRoot] = useState<HTMLDivElement | null>(null);

  useLayoutEffect(() => {
    const element = list.current;
    if (!element) return;
    setRoot(element);
    setHeight(element.clientHeight);
    const observer = new ResizeObserver(() => setHeight(element.clientHeight));
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  useEffect(() => {
    const element = list.current;
    if (!element || height === 0) return;
    const top = scrollToShow(current, element.scrollTop, height);
    if (top !== null) element.scrollTop = top;
  }, [current, height]);

  const frame = useRef(0);
  const onScroll = () => {
    if (frame.current) return;
    frame.current = requestAnimationFrame(() => {
      frame.current = 0;
      if (list.current) setScrollTop(list.current.scrollTop);
    });
  };
  useEffect(() => () => cancelAnimationFrame(frame.current), []);

  const shown = thumbWindow(pageCount, scrollTop, height);
  const rows = [];
  for (let page = shown.first; page <= shown.last; page += 1) {
    rows.push(<Thumb key={page} doc={doc} page={page} rotation={rotation} current={page === current} root={root} onPick={onPick} />);
  }
  return (
    <div ref={list} onScroll={onScroll} data-tl-pdf-thumbs="" aria-label="Page thumbnails" className="w-44 shrink-0 overflow-y-auto border-r border-line bg-panel">
      <div style={{ height: shown.before }} />
      {rows}
      <div style={{ height: shown.after }} />
    </div>
  );
}

interface ThumbProps {
  doc: PDFDocumentProxy;
  page: number;
  rotation: number;
  current: boolean;
  root: HTMLElement | null;
  onPick(page: number): void;
}

function Thumb({ doc, page, rotation, current, root, onPick }: ThumbProps) {
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const element = box.current;
    if (!element || !root) return;
    let stop: (() => void) | null = null;
    const observer = new IntersectionObserver(
      ([entry]) => {
        if (entry?.isIntersecting) stop ??= drawThumb(doc, page, rotation, element);
        else {
          stop?.();
          stop = null;
        }
      },
      { root, rootMargin: `${THUMB_RENDER_MARGIN}px 0px` },
    );
    observer.observe(element);
    return () => {
      observer.disconnect();
      stop?.();
    };
  }, [doc, page, rotation, root]);

  return (
    <div style={{ height: THUMB_ROW_HEIGHT }} className="flex justify-center pt-2">
      <button
        type="button"
        title={`Page ${page}`}
        data-tl-pdf-thumb={page}
        aria-current={current ? 'page' : undefined}
        onClick={() => onPick(page)}
        className="tl-focus flex flex-col items-center gap-1 rounded text-[11px] text-muted"
      >
        <div
          ref={box}
          className={`flex items-center justify-center overflow-hidden bg-white ${current ? 'outline outline-2 outline-copper' : 'outline outline-1 outline-line'}`}
          style={{ width: THUMB_WIDTH, minHeight: 169 }}
        />
        <span>{page}</span>
      </button>
    </div>
  );
}

/** Draws one thumbnail into `box`; answers the function that cancels it and takes the picture away. */
function drawThumb(doc: PDFDocumentProxy, n: number, rotation: number, box: HTMLElement): () => void {
  let cancelled = false;
  let task: RenderTask | null = null;
  let canvas: HTMLCanvasElement | null = null;
  void (async () => {
    const page = await doc.getPage(n);
    if (cancelled) return;
    const turn = normalizeRotation(page.rotate + rotation);
    const unit = page.getViewport({ scale: 1, rotation: turn });
    const viewport = page.getViewport({ scale: THUMB_WIDTH / unit.width, rotation: turn });
    const ratio = outputScale(window.devicePixelRatio, viewport.width, viewport.height);
    const pixels = canvasPixels(viewport.width, viewport.height, ratio);
    canvas = document.createElement('canvas');
    canvas.width = pixels.width;
    canvas.height = pixels.height;
    canvas.style.width = `${viewport.width}px`;
    canvas.style.height = `${viewport.height}px`;
    canvas.style.display = 'block';
    task = page.render({ canvas, viewport, intent: 'print', transform: ratio === 1 ? undefined : [pixels.width / viewport.width, 0, 0, pixels.height / viewport.height, 0, 0] });
    await task.promise;
    if (!cancelled) box.replaceChildren(canvas);
  })().catch(() => {
    // A thumbnail that fails stays blank; it is tried again when it comes into view again.
  });
  return () => {
    cancelled = true;
    task?.cancel();
    box.replaceChildren();
    if (canvas) {
      canvas.width = 0;
      canvas.height = 0;
    }
  };
}
