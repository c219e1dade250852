// The PDF viewer: every page in one vertical scroll, drawn only near the view,
// with selectable text, working links, zoom, fit, rotation, thumbnails and the
// outline, search over all pages, printing, and the place the user was reading
// reported to the workspace and restored when the document opens again.
import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useReducer, useRef, useState } from 'react';
import { logPerf, markSinceStart, openExternal, printPdfDocument, type PdfDocument, type PdfLoader, type PdfViewerProps } from '../../shell/services';
import { useDocument } from './document';
import { isTyping, zoomKeyOf } from './keys';
import { createLinkService, type LinkTarget } from './links';
import { outlineOf, pageOfDestination, type OutlineNode } from './outline';
import { OutlinePanel } from './OutlinePanel';
import { clampPage, nearestVisiblePdfPage, pageFromField } from './pageEntry';
import { PageRenderer } from './pages';
import { readPanel, togglePanel, writePanel, type SidePanel } from './panel';
import { PasswordDialog } from './PasswordDialog';
import { printLoader, sharedWorker } from './pdfjs';
import { Thumbnails } from './Thumbnails';
import { Toolbar } from './Toolbar';
import { useSearch } from './useSearch';
import { initialViewOf, normalizeRotation, viewMetaOf, type PdfViewState } from './viewState';
import { fitScale, rotatedSize, scaleFromField, WHEEL_STEP, ZOOM_STEP, zoomBy, type FitMode, type Size } from './zoom';
import './pdf.css';

export { nearestVisiblePdfPage } from './pageEntry';

// The viewer's code loads when a PDF opens: its worker starts booting at once, while the file is read.
void sharedWorker().catch(() => {});

/** How many frames a restored page's frame is looked for. */
const RESTORE_FRAMES = 30;

interface Anchor {
  page: number;
  /** How far down the page the top of the view was, as a fraction of its height. */
  fraction: number;
}

export default function PdfViewer({ url, active, initialView, onViewState, registerPrint, registerSearchProvider, findBar }: PdfViewerProps) {
  const start = useMemo(() => initialViewOf(initialView), []); // eslint-disable-line react-hooks/exhaustive-deps
  const openedAt = useRef(performance.now());
  const { state, prompt } = useDocument(url, () => logPerf('pdf:opened', openedAt.current));
  const ready = state.status === 'ready' ? state : null;
  const doc = ready?.doc ?? null;
  const pageCount = ready?.pageCount ?? 0;

  const [storedScale, setStoredScale] = useState(start.scale);
  const [fit, setFit] = useState<FitMode | null>(start.fit);
  const [rotation, setRotation] = useState(start.rotation);
  const [page, setPage] = useState(1);
  const [panel, setPanel] = useState<SidePanel>(readPanel);
  const [outline, setOutline] = useState<OutlineNode[]>([]);
  const [errors, setErrors] = useState<ReadonlyMap<number, string>>(new Map());
  const [view, setView] = useState({ width: 0, height: 0 });
  const [sizesVersion, bumpSizes] = useReducer((n: number) => n + 1, 0);
  const [reporting, setReporting] = useState(false);

  const scroller = useRef<HTMLDivElement>(null);
  const known = useRef(new Map<number, Size>());
  const pageRef = useRef(1);
  const anchor = useRef<Anchor>({ page: 1, fraction: 0 });
  const programmatic = useRef(false);
  const renderer = useRef<PageRenderer | null>(null);
  const painted = useRef(false);

  // A new URL starts over: page 1, the initial view again, nothing known of the old file.
  useEffect(() => {
    known.current = new Map();
    pageRef.current = 1;
    anchor.current = { page: 1, fraction: 0 };
    painted.current = false;
    openedAt.current = performance.now();
    setPage(1);
    setErrors(new Map());
    setOutline([]);
    setReporting(false);
    setRotation(start.rotation);
    setFit(start.fit);
    setStoredScale(start.scale);
  }, [url, start]);

  const base = ready?.base ?? null;
  const scale = (fit && fitScale(fit, base, rotation, view)) || storedScale;

  const sizeOf = useCallback(
    (n: number): Size | null => known.current.get(n) ?? (base ? rotatedSize(base, rotation) : null),
    [base, rotation],
  );

  // --- Navigation -----------------------------------------------------------------------------

  const goToPage = useCallback(
    (target: number) => {
      const n = clampPage(target, pageCount);
      const frame = renderer.current?.frames.get(n);
      const area = scroller.current;
      if (frame && area) {
        programmatic.current = true;
        area.scrollTop = frame.offsetTop;
      }
      pageRef.current = n;
      anchor.current = { page: n, fraction: 0 };
      setPage(n);
    },
    [pageCount],
  );

  const goToDestination = useCallback(
    (dest: unknown) => {
      if (!doc) return;
      void pageOfDestination(doc, dest).then((n) => {
        if (n !== null) goToPage(n);
      });
    },
    [doc, goToPage],
  );

  const linkTarget = useRef<LinkTarget>(null!);
  linkTarget.current = {
    goToDestination,
    goToPage,
    currentPage: () => pageRef.current,
    pageCount: () => pageCount,
    openExternal: (link) => void openExternal(link).catch(() => {}),
  };
  const linkService = useMemo(
    () =>
      createLinkService({
        goToDestination: (dest) => linkTarget.current.goToDestination(dest),
        goToPage: (n) => linkTarget.current.goToPage(n),
        currentPage: () => linkTarget.current.currentPage(),
        pageCount: () => linkTarget.current.pageCount(),
        openExternal: (link) => linkTarget.current.openExternal(link),
      }),
    [],
  );

  // --- Search ----------------------------------------------------------------------------------

  const { progress, onTextLayer } = useSearch(doc, pageCount, registerSearchProvider, {
    scroller: () => scroller.current,
    textLayers: () => renderer.current?.textLayerPages ?? new Map(),
    goToPage,
  });
  const textLayerHandler = useRef(onTextLayer);
  textLayerHandler.current = onTextLayer;

  // --- Rendering -------------------------------------------------------------------------------

  useLayoutEffect(() => {
    const area = scroller.current;
    if (!area) return;
    const pages = new PageRenderer(
      area,
      {
        onSize: (n, size) => {
          known.current.set(n, size);
          bumpSizes();
        },
        onError: (n, message) =>
          setErrors((current) => {
            if ((current.get(n) ?? null) === message) return current;
            const next = new Map(current);
            if (message === null) next.delete(n);
            else next.set(n, message);
            return next;
          }),
        onTextLayer: (n, layer) => textLayerHandler.current(n, layer),
        onPainted: () => {
          if (painted.current) return;
          painted.current = true;
          // The first page is on screen with the next frame.
          requestAnimationFrame(() => {
            logPerf('pdf:first-page', openedAt.current);
            markSinceStart('pdf:first-page-since-start');
          });
        },
      },
      linkService,
      () => pageRef.current,
    );
    renderer.current = pages;
    return () => {
      pages.dispose();
      renderer.current = null;
    };
  }, [linkService]);

  // The view's size, for fitting; measured before the first frames are laid out.
  useLayoutEffect(() => {
    const area = scroller.current;
    if (!area) return;
    const measure = () => setView((old) => (old.width === area.clientWidth && old.height === area.clientHeight ? old : { width: area.clientWidth, height: area.clientHeight }));
    measure();
    let frame = 0;
    const observer = new ResizeObserver(() => {
      if (frame) return;
      frame = requestAnimationFrame(() => {
        frame = 0;
        measure();
      });
    });
    observer.observe(area);
    return () => {
      observer.disconnect();
      cancelAnimationFrame(frame);
    };
  }, [state.status]);

  // A new scale or rotation: the page that was in view stays in view, then everything redraws.
  useLayoutEffect(() => {
    const area = scroller.current;
    const pages = renderer.current;
    if (!area || !pages || !ready) return;
    const { page: held, fraction } = anchor.current;
    const frame = pages.frames.get(held);
    if (frame && (held > 1 || fraction > 0)) {
      programmatic.current = true;
      area.scrollTop = frame.offsetTop + fraction * frame.offsetHeight;
    }
    pages.show(ready.pdfjs, ready.doc, scale, rotation, sizeOf);
  }, [ready, scale, rotation, sizeOf]);

  const onScroll = useRef(0);
  const handleScroll = () => {
    if (onScroll.current) return;
    onScroll.current = requestAnimationFrame(() => {
      onScroll.current = 0;
      const area = scroller.current;
      const pages = renderer.current;
      if (!area || !pages) return;
      if (programmatic.current) {
        programmatic.current = false;
      } else {
        const current = nearestVisiblePdfPage(area, pages.frames, pages.visible, pageRef.current);
        if (current !== pageRef.current) {
          pageRef.current = current;
          setPage(current);
        }
      }
      const frame = pages.frames.get(pageRef.current);
      if (frame) anchor.current = { page: pageRef.current, fraction: Math.max(0, (area.scrollTop - frame.offsetTop) / Math.max(1, frame.offsetHeight)) };
    });
  };
  useEffect(() => () => cancelAnimationFrame(onScroll.current), []);

  // --- Loading extras: outline, restore, reporting ---------------------------------------------

  useEffect(() => {
    if (!doc) return;
    let live = true;
    doc.getOutline().then(
      (raw) => live && setOutline(outlineOf(raw)),
      () => live && setOutline([]),
    );
    return () => {
      live = false;
    };
  }, [doc]);

  useEffect(() => {
    if (!ready) return;
    if (start.page <= 1) {
      setReporting(true);
      return;
    }
    const target = clampPage(start.page, ready.pageCount);
    let frames = 0;
    let request = 0;
    const look = () => {
      const frame = renderer.current?.frames.get(target);
      if (frame) {
        goToPage(target);
        setReporting(true);
        return;
      }
      frames += 1;
      if (frames >= RESTORE_FRAMES) setReporting(true);
      else request = requestAnimationFrame(look);
    };
    request = requestAnimationFrame(look);
    return () => cancelAnimationFrame(request);
  }, [ready]); // eslint-disable-line react-hooks/exhaustive-deps

  const reported = useMemo<PdfViewState>(() => ({ page, scale, fit, rotation }), [page, scale, fit, rotation]);
  useEffect(() => {
    if (reporting && active) onViewState(viewMetaOf(reported));
  }, [reporting, active, reported, onViewState]);

  // --- Printing --------------------------------------------------------------------------------

  useEffect(() => {
    if (!active) return;
    registerPrint(() => (doc ? printPdfDocument(doc as unknown as PdfDocument, printLoader as unknown as PdfLoader) : false));
    return () => registerPrint(null);
  }, [active, doc, registerPrint]);

  // --- Zoom, fit, rotation, keys ---------------------------------------------------------------

  const zoom = useCallback(
    (delta: number) => {
      setFit(null);
      setStoredScale(zoomBy(scale, delta));
    },
    [scale],
  );
  const chooseFit = (mode: FitMode) => setFit(mode);
  const rotate = (delta: number) => {
    known.current = new Map();
    setRotation((r) => normalizeRotation(r + delta));
  };

  useEffect(() => {
    if (!active) return;
    const onKey = (event: KeyboardEvent) => {
      const key = zoomKeyOf(event);
      if (!key || isTyping(event.target)) return;
      event.preventDefault();
      if (key === 'in') zoom(ZOOM_STEP);
      else if (key === 'out') zoom(-ZOOM_STEP);
      else setFit('width');
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [active, zoom]);

  useEffect(() => {
    const area = scroller.current;
    if (!area) return;
    const onWheel = (event: WheelEvent) => {
      if (!(event.ctrlKey || event.metaKey)) return;
      event.preventDefault();
      event.stopPropagation();
      if (event.deltaY !== 0) zoom(event.deltaY < 0 ? WHEEL_STEP : -WHEEL_STEP);
    };
    area.addEventListener('wheel', onWheel, { passive: false });
    return () => area.removeEventListener('wheel', onWheel);
  }, [zoom, state.status]);

  const onPageEntry = (text: string) => {
    const target = pageFromField(text, pageCount);
    if (target === null) return false;
    goToPage(target);
    return true;
  };
  const onZoomEntry = (text: string) => {
    const next = scaleFromField(text);
    if (next === null) return;
    setFit(null);
    setStoredScale(next);
  };
  const choosePanel = (pressed: Exclude<SidePanel, null>) => {
    const next = togglePanel(panel, pressed);
    writePanel(next);
    setPanel(next);
  };

  // --- Layout ----------------------------------------------------------------------------------

  if (state.status === 'none') {
    return <div className="flex h-full items-center justify-center text-[13px] text-muted">Open via the desktop app.</div>;
  }
  if (state.status === 'error') {
    return (
      <div data-tl-pdf-error="" className="flex h-full items-center justify-center p-6 text-[13px] text-danger">
        PDF error: {state.message}
      </div>
    );
  }

  return (
    <div data-tl-pdf-viewer="" data-tl-pdf-ready={ready ? 'true' : 'false'} className="flex h-full min-h-0 flex-col bg-panel text-paper">
      <Toolbar
        panel={panel}
        hasOutline={outline.length > 0}
        onPanel={choosePanel}
        page={page}
        pageCount={pageCount}
        onPageEntry={onPageEntry}
        scale={scale}
        fit={fit}
        onZoom={(direction) => zoom(direction === 'in' ? ZOOM_STEP : -ZOOM_STEP)}
        onZoomEntry={onZoomEntry}
        onFit={chooseFit}
        onRotate={rotate}
        progress={progress}
        findBar={findBar}
      />
      <div className="flex min-h-0 flex-1">
        {doc && panel === 'thumbs' && <Thumbnails doc={doc} pageCount={pageCount} current={page} rotation={rotation} onPick={goToPage} />}
        {doc && panel === 'outline' && outline.length > 0 && <OutlinePanel outline={outline} onPick={goToDestination} />}
        <div
          ref={scroller}
          tabIndex={0}
          data-tl-pdf-scroller=""
          onScroll={handleScroll}
          onKeyDown={(event) => {
            if (event.target !== event.currentTarget || event.ctrlKey || event.metaKey || event.altKey) return;
            if (event.key === 'Home') {
              event.preventDefault();
              goToPage(1);
            } else if (event.key === 'End') {
              event.preventDefault();
              goToPage(pageCount);
            }
          }}
          className="relative min-h-0 min-w-0 flex-1 overflow-auto bg-ink outline-none"
        >
          {ready && (
            <Frames
              count={pageCount}
              scale={scale}
              sizeOf={sizeOf}
              version={sizesVersion}
              errors={errors}
              register={(n, el) => renderer.current?.setFrame(n, el)}
            />
          )}
        </div>
      </div>
      {prompt && <PasswordDialog key={prompt.id} prompt={prompt} />}
    </div>
  );
}

interface FramesProps {
  count: number;
  scale: number;
  sizeOf(page: number): Size | null;
  /** Changes when a page's known size changes. */
  version: number;
  errors: ReadonlyMap<number, string>;
  register(page: number, frame: HTMLElement | null): void;
}

/** The column of page frames, each of its page's size before anything is drawn in it. */
const Frames = memo(
  function Frames({ count, scale, sizeOf, errors, register }: FramesProps) {
    const refs = useRef(new Map<number, (el: HTMLElement | null) => void>());
    const registerRef = useRef(register);
    registerRef.current = register;
    const refOf = (n: number) => {
      let ref = refs.current.get(n);
      if (!ref) {
        ref = (el) => registerRef.current(n, el);
        refs.current.set(n, ref);
      }
      return ref;
    };
    const frames = [];
    for (let n = 1; n <= count; n += 1) {
      const size = sizeOf(n) ?? { w: 612, h: 792 };
      const width = size.w * scale;
      const height = size.h * scale;
      const error = errors.get(n);
      frames.push(
        <div
          key={n}
          ref={refOf(n)}
          data-pdf-page={n}
          data-pdf-frame=""
          className="relative shrink-0 bg-white shadow-[0_1px_4px_rgb(0_0_0/0.25)]"
          style={{ width, height, contentVisibility: 'auto', containIntrinsicSize: `${width}px ${height}px` }}
        >
          {error && (
            <div data-tl-pdf-page-error="" className="absolute inset-0 flex items-center justify-center p-4 text-center text-[12px] text-[#b3261e]">
              Page {n} render error: {error}
            </div>
          )}
          <div data-pdf-layers="" />
        </div>,
      );
    }
    return <div className="mx-auto flex w-max min-w-full flex-col items-center gap-4 py-6">{frames}</div>;
  },
  (a, b) => a.count === b.count && a.scale === b.scale && a.sizeOf === b.sizeOf && a.version === b.version && a.errors === b.errors,
);
