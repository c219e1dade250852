// A web address as a live tab: the page in a sandboxed frame under the address
// bar, at a desktop, tablet or phone width, with reload and the developer
// tools. The app's own origin is never framed, and a page that the site keeps
// out of frames, or that nothing answers for, is explained in the bar instead
// of leaving a blank frame.
import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';
import { buttonClass, isAppOrigin, openDevtools, openExternal, PANE_EVENTS, type LivePreviewPaneProps } from '../../shell/services';
import { AddressBar, Tool } from '../html/AddressBar';
import { frameStyle, type ViewportChoice } from '../html/viewport';
import { frameNotice, settled, type FrameWatch } from './framing';

export const WEB_SANDBOX = 'allow-scripts allow-same-origin allow-forms allow-popups';

/** How often the frame is looked at until its first load has been judged. */
const WATCH_INTERVAL_MS = 250;

function Notice({ title, text }: { title: string; text: string }) {
  return (
    <div data-tl-web-notice="" className="flex h-full items-center justify-center p-8">
      <div className="max-w-sm text-center">
        <h2 className="text-[15px] font-semibold text-paper">{title}</h2>
        <p className="mt-1.5 text-[13px] leading-relaxed text-muted">{text}</p>
      </div>
    </div>
  );
}

/** Whether the frame still shows its empty first document (which the app can read, unlike the site's). */
function stillBlank(frame: HTMLIFrameElement | null): boolean {
  try {
    return frame?.contentWindow?.location.href === 'about:blank';
  } catch {
    return false;
  }
}

/** Watches one frame's first load; answers what the address bar should say of it. */
function useFrameNotice(frame: RefObject<HTMLIFrameElement | null>, url: string | null, generation: number): { notice: string | null; onLoad(): void } {
  const [notice, setNotice] = useState<string | null>(null);
  const state = useRef({ started: 0, loadedAt: 0, timed: false });

  // Set up before the new frame can load: a local page may load before a passive effect runs.
  useLayoutEffect(() => {
    setNotice(null);
    if (!url) return undefined;
    const watch = { started: performance.now(), loadedAt: 0, timed: false };
    state.current = watch;
    // Every frame request the app makes is timed as a resource, except a response the frame refused.
    const observer = new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) {
        if ((entry as PerformanceResourceTiming).initiatorType === 'iframe' && entry.name === url) watch.timed = true;
      }
    });
    observer.observe({ type: 'resource', buffered: false });
    const timer = setInterval(() => {
      const now = performance.now();
      const state: FrameWatch = {
        loaded: watch.loadedAt > 0,
        timed: watch.timed,
        blank: stillBlank(frame.current),
        elapsedMs: now - watch.started,
        sinceLoadMs: watch.loadedAt > 0 ? now - watch.loadedAt : 0,
      };
      const verdict = frameNotice(state);
      setNotice(verdict);
      if (settled(state, verdict)) {
        clearInterval(timer);
        observer.disconnect();
      }
    }, WATCH_INTERVAL_MS);
    return () => {
      clearInterval(timer);
      observer.disconnect();
    };
  }, [frame, url, generation]);

  return {
    notice,
    onLoad: () => {
      if (state.current.loadedAt === 0) state.current.loadedAt = performance.now();
    },
  };
}

export default function LivePreviewPane({ doc, active }: LivePreviewPaneProps) {
  const url = doc.web?.url ?? null;
  const own = url !== null && isAppOrigin(url);
  const [viewport, setViewport] = useState<ViewportChoice>('auto');
  const [generation, setGeneration] = useState(0);
  const [areaWidth, setAreaWidth] = useState(0);
  const area = useRef<HTMLDivElement>(null);
  const frame = useRef<HTMLIFrameElement>(null);
  const { notice, onLoad } = useFrameNotice(frame, own ? null : url, generation);

  useEffect(() => {
    if (!active) return undefined;
    const onReload = () => setGeneration((n) => n + 1);
    window.addEventListener(PANE_EVENTS.webReload, onReload);
    return () => window.removeEventListener(PANE_EVENTS.webReload, onReload);
  }, [active]);

  useEffect(() => {
    const element = area.current;
    if (!element) return undefined;
    const observer = new ResizeObserver(() => setAreaWidth(element.clientWidth));
    observer.observe(element);
    setAreaWidth(element.clientWidth);
    return () => observer.disconnect();
  }, [url, own]);

  if (!url) return <Notice title="Preview unavailable" text="This tab is missing its web session metadata." />;
  if (own) return <Notice title="Tessel cannot frame itself" text="Open a different localhost app or port." />;

  return (
    <div data-tl-web-tab="" className="flex h-full min-h-0 flex-col bg-ink">
      <AddressBar address={url} notice={notice} reloadTitle="Reload page" onReload={() => setGeneration((n) => n + 1)} viewport={viewport} onViewport={setViewport}>
        <Tool label="devtools" title="Open DevTools" onPress={() => void openDevtools()} data="devtools" />
      </AddressBar>
      <div ref={area} className="relative flex min-h-0 flex-1 justify-center overflow-hidden">
        {notice && (
          <div data-tl-web-blocked="" className="absolute inset-0 z-10 flex items-center justify-center bg-ink p-8">
            <div className="max-w-sm text-center">
              <h2 className="text-[15px] font-semibold text-paper">The page cannot be shown here</h2>
              <p className="mt-1.5 font-mono text-[12px] break-all text-muted">{url}</p>
              <button type="button" className={`mt-4 ${buttonClass.secondary}`} onClick={() => void openExternal(url).catch(() => {})}>
                Open in browser
              </button>
            </div>
          </div>
        )}
        <iframe
          key={generation}
          ref={frame}
          title="Live URL preview"
          src={url}
          sandbox={WEB_SANDBOX}
          onLoad={onLoad}
          data-tl-web-frame=""
          className="block h-full border-0 bg-white"
          style={frameStyle(viewport, areaWidth)}
        />
      </div>
    </div>
  );
}
