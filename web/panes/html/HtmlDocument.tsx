// The HTML document pane: the entry file as the first page of a small site,
// shown in a sandboxed frame ("Interactive" runs its scripts, "Safe" runs
// nothing), its links followed inside the pane with back and forward, its
// current page's source edited in a drawer with a live preview, and a place in
// the preview found again in the source.
import { EditorSelection } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { useCallback, useEffect, useLayoutEffect, useReducer, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import {
  afterTwoFrames,
  errorMessage,
  logEvent,
  openDevtools,
  PANE_EVENTS,
  PRINT_EVENT,
  useSettings,
  writeClipboardText,
  type HtmlDocumentProps,
  type SourceViewState,
} from '../../shell/services';
import { AddressBar, Tool } from './AddressBar';
import { inlineCssUrls, Budget } from './assets';
import { BlockedLinkPrompt } from './BlockedLinkPrompt';
import type { PaneRequest, TargetDescription } from './bridge';
import { buildInteractive, buildSafe } from './build';
import { ContextMenu } from './ContextMenu';
import { locateInSource } from './inspect';
import { PageFrame, type PreviewEvents, type PreviewHandle } from './PageFrame';
import { styleTexts, withoutStyles } from './liveCss';
import { activePage, canGoBack, canGoForward, navigationReducer, startNavigation } from './navigation';
import { SiteFiles } from './reader';
import { SourceDrawer } from './SourceDrawer';
import { currentThemeColors, themeStyle } from './theme';
import { useSiteLinks } from './useSiteLinks';
import { frameStyle, viewportClass, type ViewportChoice } from './viewport';

/** Edits typed in the drawer reach the preview once typing pauses this long. */
export const LIVE_REBUILD_MS = 250;
/** Style edits reach the interactive page this long after each change. */
export const LIVE_CSS_MS = 200;
/** A reload applies what comes back from the disk for this long. */
export const RELOAD_MARK_MS = 1500;
export const ZOOM_BADGE_MS = 900;
export const DRAWER_MIN_WIDTH = 280;
const DRAWER_START_WIDTH = 460;
/** The preview keeps at least this much of the area beside the drawer. */
const PREVIEW_MIN_WIDTH = 360;

/** The page shown before the first build: empty, in the app's ink. */
function blankPage(ink: string): string {
  return `<!doctype html><html><head><meta name="viewport" content="width=device-width, initial-scale=1"><style>html,body{margin:0;background:${ink}}</style></head><body></body></html>`;
}

const inputLike = (target: EventTarget | null): boolean =>
  target instanceof HTMLElement && (target.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(target.tagName));

interface Applied {
  page: string;
  text: string;
}

interface Built {
  html: string;
  interactive: boolean;
  nonce: number;
}

export default function HtmlDocument(props: HtmlDocumentProps) {
  const { entryPath, view, text, pageBuffers, applyNonce, dirtyPagePaths, active, findBar, registerSearchProvider } = props;
  const interactive = view === 'interactive';
  const latest = useRef(props);
  useLayoutEffect(() => {
    latest.current = props;
  });

  const [sessionId] = useState(() => crypto.randomUUID());
  useEffect(() => logEvent('html:mount', entryPath), [entryPath]);

  // Site navigation and the current page's buffer.
  const [nav, dispatch] = useReducer(navigationReducer, props.initialPreviewScrollY, (y: number) => startNavigation(entryPath, y));
  const page = activePage(nav);
  const isEntry = page === entryPath;
  const loaded = isEntry || pageBuffers[page] !== undefined;
  const buffer = isEntry ? text : (pageBuffers[page]?.edited ?? '');
  const bufferRef = useRef(buffer);
  bufferRef.current = buffer;
  const dirty = dirtyPagePaths.includes(page);

  // The preview's offset: put back from the history on each move, then told by the page as it scrolls.
  const scrollY = useRef(nav.restoreY);
  useLayoutEffect(() => {
    scrollY.current = nav.restoreY;
  }, [nav.serial, nav.restoreY]);
  // A fragment is shown by the first build after the move that asked for it.
  const fragmentShown = useRef(-1);
  const takeFragment = useCallback((): string | null => {
    if (!nav.fragment || fragmentShown.current === nav.serial) return null;
    fragmentShown.current = nav.serial;
    return nav.fragment;
  }, [nav.fragment, nav.serial]);

  useEffect(() => {
    if (page !== entryPath) latest.current.onEnsurePage(entryPath, page);
    latest.current.onSetActivePage(entryPath, page);
  }, [entryPath, page]);

  const navRef = useRef(nav);
  navRef.current = nav;
  const [files] = useState(() => new SiteFiles(entryPath));
  const { follow, locate } = useSiteLinks({
    entry: entryPath,
    page: () => activePage(navRef.current),
    scrollY: () => scrollY.current,
    dispatch,
    onOpenPath: () => latest.current.onOpenPath,
  });

  // Source drawer.
  const [drawerOpen, setDrawerOpen] = useState(() => new URLSearchParams(window.location.search).get('source') === '1');
  const [drawerWidth, setDrawerWidth] = useState(DRAWER_START_WIDTH);
  const [fullScreen, setFullScreen] = useState(false);
  const [inspecting, setInspecting] = useState(false);
  const viewStates = useRef(new Map<string, SourceViewState>());
  const editor = useRef<EditorView | null>(null);
  const pendingReveal = useRef<{ from: number; to: number } | null>(null);
  const toggleDrawer = useCallback(() => {
    setDrawerOpen((open) => {
      if (open) {
        setFullScreen(false);
        setInspecting(false);
      }
      return !open;
    });
  }, []);

  // The applied source: the buffer the preview was last built from.
  const [applied, setApplied] = useState<Applied | null>(null);
  const [nonce, setNonce] = useState(0);
  useEffect(() => {
    if (loaded) setApplied({ page, text: bufferRef.current });
  }, [page, loaded, applyNonce]);
  useEffect(() => {
    if (!loaded || !applied || applied.page !== page || applied.text === buffer) return undefined;
    // With the drawer closed, a new buffer came from outside (the disk): it shows at once.
    if (!drawerOpen) {
      setApplied({ page, text: buffer });
      return undefined;
    }
    const timer = setTimeout(() => setApplied({ page, text: buffer }), LIVE_REBUILD_MS);
    return () => clearTimeout(timer);
  }, [buffer, loaded, drawerOpen, page, applied]);
  const appliedRef = useRef(applied);
  appliedRef.current = applied;

  // Reload: the buffer applied again, the disk asked, the frame made anew; what the disk brings back within the mark is applied too.
  const reloadUntil = useRef(0);
  const reload = useCallback(() => {
    reloadUntil.current = Date.now() + RELOAD_MARK_MS;
    files.forget();
    setApplied({ page: activePage(navRef.current), text: bufferRef.current });
    latest.current.onReloadFromDisk(activePage(navRef.current), { force: true });
    setNonce((n) => n + 1);
  }, [files]);
  useEffect(() => {
    if (Date.now() > reloadUntil.current || !loaded) return;
    setApplied({ page, text: buffer });
    setNonce((n) => n + 1);
  }, [buffer]); // eslint-disable-line react-hooks/exhaustive-deps

  // Theme.
  const { settings } = useSettings();
  const themeKey = [settings.themeId, settings.bodyThemeId, settings.primaryAccentId, settings.customPrimary].join('|');
  const [theme, setTheme] = useState(() => ({ css: themeStyle(currentThemeColors()), scheme: readScheme(), ink: readInk() }));
  const themeRef = useRef(theme);
  themeRef.current = theme;
  useEffect(() => afterTwoFrames(() => setTheme({ css: themeStyle(currentThemeColors()), scheme: readScheme(), ink: readInk() })), [themeKey]);

  // Builds. An interactive page is built again only when more than its styles changed.
  const buildKey = applied ? (interactive ? withoutStyles(applied.text) : applied.text) : null;
  const [built, setBuilt] = useState<Built | null>(null);
  const [buildError, setBuildError] = useState<string | null>(null);
  const buildToken = useRef(0);
  useEffect(() => {
    const source = appliedRef.current;
    if (!source || source.page !== page) return;
    const token = ++buildToken.current;
    const read = files.readerFor(page);
    const done = (html: string) => {
      if (token === buildToken.current) setBuilt({ html, interactive, nonce });
    };
    const build = { source: source.text, sessionId, read, themeCss: themeRef.current.css, fragment: takeFragment(), scrollY: scrollY.current };
    setBuildError(null);
    if (interactive) {
      logEvent('html:build', `${page} nonce=${nonce}`);
      buildInteractive(build).then(done, (err: unknown) => {
        if (token === buildToken.current) setBuildError(errorMessage(err));
      });
    } else {
      buildSafe(build).then(done, () => done(blankPage(themeRef.current.ink)));
    }
  }, [interactive, page, buildKey, nonce, nav.serial, sessionId, files, takeFragment]);
  useEffect(() => () => void (buildToken.current += 1), []);
  const frameHtml = built && built.interactive === interactive ? built.html : null;

  // The preview's parts: the views' handle, zoom badge, menu, find and the area's width.
  const preview = useRef<PreviewHandle | null>(null);
  const send = useCallback((request: PaneRequest) => preview.current?.send(request), []);
  const [badge, setBadge] = useState<string | null>(null);
  const badgeTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const [menu, setMenu] = useState<{ target: TargetDescription; x: number; y: number } | null>(null);
  const lastContextTarget = useRef<TargetDescription | null>(null);
  const searchable = !drawerOpen && buildError === null && frameHtml !== null;

  const area = useRef<HTMLDivElement>(null);
  const previewArea = useRef<HTMLDivElement>(null);
  const [areaWidth, setAreaWidth] = useState(0);
  const [viewport, setViewport] = useState<ViewportChoice>('auto');
  useEffect(() => {
    const element = previewArea.current;
    if (!element) return undefined;
    const observer = new ResizeObserver(() => setAreaWidth(element.clientWidth));
    observer.observe(element);
    setAreaWidth(element.clientWidth);
    return () => observer.disconnect();
  }, []);

  // Showing a place of the preview in the source.
  const revealPending = useCallback(() => {
    const view = editor.current;
    const range = pendingReveal.current;
    if (!view || !range) return;
    pendingReveal.current = null;
    const length = view.state.doc.length;
    const from = Math.min(range.from, length);
    const to = Math.min(range.to, length);
    view.dispatch({ selection: EditorSelection.single(from, to), effects: EditorView.scrollIntoView(from, { y: 'center' }) });
    view.focus();
  }, []);
  const viewSource = useCallback(
    (target: TargetDescription) => {
      const range = locateInSource(bufferRef.current, target);
      setDrawerOpen(true);
      // Once the drawer has narrowed the preview, the element the menu was opened on is brought into view.
      afterTwoFrames(() => {
        send({ type: 'scroll-to-inspect' });
        afterTwoFrames(() => send({ type: 'scroll-to-inspect' }));
      });
      if (range) {
        pendingReveal.current = range;
        revealPending();
      }
    },
    [send, revealPending],
  );

  const events: PreviewEvents = {
    onLink: (href, newTab) => void follow(href, newTab),
    onScroll: (y) => {
      scrollY.current = y;
      latest.current.onPreviewScroll(y);
    },
    onZoom: (percent) => {
      setBadge(`${percent}%`);
      if (badgeTimer.current !== null) clearTimeout(badgeTimer.current);
      badgeTimer.current = setTimeout(() => setBadge(null), ZOOM_BADGE_MS);
    },
    onRequestFind: () => latest.current.onRequestFind(),
    onMenu: (target, x, y) => setMenu({ target, x, y }),
    onContextTarget: (target) => {
      lastContextTarget.current = target;
    },
    onInspect: (target) => {
      setInspecting(false);
      viewSource(target);
    },
    onFrameLoad: () => {
      if (inspectingRef.current) send({ type: 'inspect-mode', active: true });
    },
  };
  useEffect(() => () => void (badgeTimer.current !== null && clearTimeout(badgeTimer.current)), []);

  // Inspect mode lives while the drawer is open; the page hears of it, and of the theme, whenever it (re)starts.
  useEffect(() => {
    if (!drawerOpen) setInspecting(false);
  }, [drawerOpen]);
  const inspectingRef = useRef(inspecting);
  inspectingRef.current = inspecting;
  useEffect(() => {
    send({ type: 'inspect-mode', active: inspecting });
  }, [inspecting, send]);
  // A new theme reaches the page in place, without a new build.
  useEffect(() => {
    send({ type: 'apply-theme', css: theme.css });
  }, [theme.css, send]);

  // Live styles: the texts of the buffer's style elements, their files inlined, 200 ms after each change.
  const styledBuffer = useRef(buffer);
  useEffect(() => {
    if (!interactive || styledBuffer.current === buffer) return undefined;
    styledBuffer.current = buffer;
    let cancelled = false;
    const timer = setTimeout(() => {
      void inlineCssUrls(styleTexts(buffer), '', files.readerFor(page), new Budget()).then((css) => {
        if (!cancelled) send({ type: 'apply-css', css });
      });
    }, LIVE_CSS_MS);
    return () => {
      cancelled = true;
      clearTimeout(timer);
    };
  }, [interactive, buffer, page, files, send]);

  // Window events, while the pane is in front.
  useEffect(() => {
    if (!active) return undefined;
    const previewUsable = () => !drawerOpenRef.current && buildErrorRef.current === null;
    const selectAll = (event: Event) => {
      if (!previewUsable() || !preview.current) return;
      event.preventDefault();
      event.stopPropagation();
      preview.current.selectAll();
      window.getSelection()?.removeAllRanges();
    };
    const onKey = (event: KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey || event.key.toLowerCase() !== 'a' || inputLike(event.target)) return;
      selectAll(event);
    };
    const onPrint = (event: Event) => {
      if (!previewUsable() || !preview.current) return;
      if (preview.current.print()) event.preventDefault();
    };
    window.addEventListener('keydown', onKey, true);
    window.addEventListener(PANE_EVENTS.htmlSelectAll, selectAll);
    window.addEventListener(PRINT_EVENT, onPrint);
    window.addEventListener(PANE_EVENTS.htmlReload, reload);
    window.addEventListener(PANE_EVENTS.htmlToggleSource, toggleDrawer);
    return () => {
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener(PANE_EVENTS.htmlSelectAll, selectAll);
      window.removeEventListener(PRINT_EVENT, onPrint);
      window.removeEventListener(PANE_EVENTS.htmlReload, reload);
      window.removeEventListener(PANE_EVENTS.htmlToggleSource, toggleDrawer);
    };
  }, [active, reload, toggleDrawer]);
  const drawerOpenRef = useRef(drawerOpen);
  drawerOpenRef.current = drawerOpen;
  const buildErrorRef = useRef(buildError);
  buildErrorRef.current = buildError;

  // The drawer's divider: the width follows the pointer, once a frame at most.
  const dragFrame = useRef<number | null>(null);
  const onDividerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    event.preventDefault();
    event.currentTarget.setPointerCapture(event.pointerId);
  };
  const onDividerMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (!event.currentTarget.hasPointerCapture(event.pointerId) || dragFrame.current !== null) return;
    const x = event.clientX;
    dragFrame.current = requestAnimationFrame(() => {
      dragFrame.current = null;
      const rect = area.current?.getBoundingClientRect();
      if (rect) setDrawerWidth(Math.max(DRAWER_MIN_WIDTH, Math.min(rect.width - PREVIEW_MIN_WIDTH, rect.right - x)));
    });
  };

  const onEdit = useCallback(
    (next: string) => {
      const { onChange, onPageChange } = latest.current;
      const current = activePage(navRef.current);
      if (current === entryPath) onChange(next);
      else onPageChange(entryPath, current, next);
    },
    [entryPath],
  );
  const onEditorReady = useCallback(
    (view: EditorView | null) => {
      editor.current = view;
      if (view) revealPending();
    },
    [revealPending],
  );
  const onViewStateChange = useCallback((state: SourceViewState) => viewStates.current.set(activePage(navRef.current), state), []);

  const style = frameStyle(viewport, areaWidth);
  const measured = viewportClass(areaWidth);

  const scrollTop = () => {
    preview.current?.scrollTop();
    scrollY.current = 0;
  };

  return (
    <div data-tl-html-document="" data-tl-html-page={page} data-tl-html-view={interactive ? 'interactive' : 'safe'} className="flex h-full min-h-0 flex-col bg-ink">
      <AddressBar
        history={{
          canBack: canGoBack(nav),
          canForward: canGoForward(nav),
          onBack: () => dispatch({ type: 'back', scrollY: scrollY.current }),
          onForward: () => dispatch({ type: 'forward', scrollY: scrollY.current }),
        }}
        address={page}
        dirty={dirty}
        reloadTitle="Reload preview"
        onReload={reload}
        viewport={viewport}
        onViewport={setViewport}
      >
        <Tool label="source" title="Toggle source" pressed={drawerOpen} onPress={toggleDrawer} data="source" />
      </AddressBar>
      <div ref={area} className="relative flex min-h-0 flex-1">
        <div
          ref={previewArea}
          data-tl-html-preview=""
          data-tl-viewport={viewport === 'auto' ? measured : viewport}
          className={`relative min-w-0 flex-1 justify-center overflow-hidden bg-ink ${fullScreen && drawerOpen ? 'hidden' : 'flex'}`}
        >
          {buildError !== null ? (
            <div role="alert" data-tl-html-error="" className="m-6 max-w-xl self-start rounded-lg border border-line bg-panel p-4 text-paper">
              <h2 className="text-[14px] font-semibold">Preview failed</h2>
              <p className="mt-1 font-mono text-[12px] text-muted">{buildError}</p>
            </div>
          ) : (
            <PageFrame
              safe={!interactive}
              themeKey={themeKey}
              html={frameHtml ?? blankPage(theme.ink)}
              nonce={nonce}
              sessionId={sessionId}
              colorScheme={theme.scheme}
              style={style}
              searchable={searchable}
              registerSearchProvider={registerSearchProvider}
              events={events}
              handle={preview}
            />
          )}
          {!drawerOpen && findBar && <div className="absolute right-3 top-2 z-10">{findBar}</div>}
          {badge && (
            <div aria-live="polite" data-tl-zoom-badge="" className="pointer-events-none absolute left-1/2 top-3 z-10 -translate-x-1/2 rounded-md bg-panel/90 px-2.5 py-1 font-mono text-[12px] text-paper shadow">
              {badge}
            </div>
          )}
          {!drawerOpen && (
            <button
              type="button"
              title="Back to top"
              aria-label="Back to top"
              onClick={scrollTop}
              className="tl-focus absolute bottom-4 right-5 z-10 flex h-8 w-8 items-center justify-center rounded-full border border-line bg-panel text-paper opacity-80 shadow hover:opacity-100"
            >
              ↑
            </button>
          )}
          {nav.prompt && (
            <BlockedLinkPrompt
              prompt={nav.prompt}
              onLocate={() => void locate(nav.prompt!.href)}
              onCopy={() => void writeClipboardText(nav.prompt!.href).catch(() => {})}
              onDismiss={() => dispatch({ type: 'dismiss' })}
            />
          )}
        </div>
        {drawerOpen && !fullScreen && (
          <div
            role="separator"
            aria-orientation="vertical"
            aria-label="Resize source drawer"
            aria-valuemin={DRAWER_MIN_WIDTH}
            aria-valuenow={Math.round(drawerWidth)}
            onPointerDown={onDividerDown}
            onPointerMove={onDividerMove}
            className="w-1 shrink-0 cursor-col-resize bg-line hover:bg-copper"
          />
        )}
        {drawerOpen && (
          <div className="min-h-0 min-w-0 shrink-0" style={fullScreen ? { flex: '1 1 auto' } : { width: drawerWidth }}>
            <SourceDrawer
              page={page}
              text={buffer}
              loaded={loaded}
              onChange={onEdit}
              findBar={findBar}
              registerSearchProvider={registerSearchProvider}
              initialViewState={viewStates.current.get(page) ?? null}
              onViewStateChange={onViewStateChange}
              onEditorReady={onEditorReady}
              dirty={dirty}
              onSave={() => void latest.current.onSavePage(entryPath, page)}
              onDiscard={() => latest.current.onDiscardPage(entryPath, page)}
              fullScreen={fullScreen}
              onToggleFullScreen={() => setFullScreen((on) => !on)}
              inspecting={inspecting}
              onToggleInspect={() => setInspecting((on) => !on)}
            />
          </div>
        )}
      </div>
      {menu && (
        <ContextMenu
          target={menu.target}
          x={menu.x}
          y={menu.y}
          onClose={() => setMenu(null)}
          actions={{
            copy: (value) => void writeClipboardText(value).catch(() => {}),
            openInNewTab: (href) => void follow(href, true),
            viewSource,
            openDevtools: () => void openDevtools(),
          }}
        />
      )}
    </div>
  );
}

function readScheme(): 'dark' | 'light' {
  return document.documentElement.dataset.theme === 'dark' ? 'dark' : 'light';
}

function readInk(): string {
  return getComputedStyle(document.documentElement).getPropertyValue('--ink').trim() || '#161513';
}
