// The Safe view: the sanitised page in a frame of the app's origin that may run
// nothing ("allow-same-origin" only), so the pane reaches into its document for
// links, zoom, find, right-clicks and picking an element.
import { useEffect, useImperativeHandle, useMemo, useRef, type CSSProperties, type Ref } from 'react';
import { createDomSearchProvider, type RegisterSearchProvider } from '../../shell/services';
import type { PreviewEvents, PreviewHandle } from './InteractiveView';
import { printPage } from './printing';
import { describeAt } from './target';

/** For this many frames after a load the pane keeps attaching its handlers (the document may be replaced). */
const ATTACH_FRAMES = 120;

export const MIN_ZOOM = 0.5;
export const MAX_ZOOM = 3;

/** The zoom after one wheel step (up enlarges), within 0.5 … 3, to two decimals. */
export function steppedZoom(zoom: number, deltaY: number): number {
  const next = Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, zoom + (deltaY < 0 ? 0.1 : -0.1)));
  return Math.round(next * 100) / 100;
}

export interface SafeViewProps {
  html: string;
  themeCss: string;
  themeKey: string;
  colorScheme: 'dark' | 'light';
  style: CSSProperties;
  searchable: boolean;
  registerSearchProvider: RegisterSearchProvider;
  inspecting: boolean;
  /** Where the page is put back after a load: an element id, else an offset. */
  takePlace(): { fragment: string | null; offset: number };
  events: PreviewEvents;
  handle: Ref<PreviewHandle>;
}

export function SafeView(props: SafeViewProps) {
  const { html, themeCss, themeKey, colorScheme, style, searchable, registerSearchProvider, handle } = props;
  const frame = useRef<HTMLIFrameElement>(null);
  const latest = useRef(props);
  useEffect(() => {
    latest.current = props;
  });
  const zoom = useRef(1);
  const attached = useRef(new WeakSet<Document>());
  const lastSearch = useRef<{ query: string; options: { matchCase: boolean; wholeWord: boolean } } | null>(null);

  const doc = () => frame.current?.contentDocument ?? null;

  const provider = useMemo(() => {
    const inner = createDomSearchProvider({ kind: 'html-preview', getRoot: () => doc()?.body ?? null, technique: 'wrap' });
    return {
      ...inner,
      find(query: string, options: { matchCase: boolean; wholeWord: boolean }) {
        lastSearch.current = query === '' ? null : { query, options };
        return inner.find(query, options);
      },
      close() {
        lastSearch.current = null;
        inner.close();
      },
    };
  }, []);

  useEffect(() => {
    if (!searchable) return undefined;
    registerSearchProvider(provider);
    return () => {
      registerSearchProvider(null);
      provider.close();
    };
  }, [searchable, registerSearchProvider, provider]);

  useImperativeHandle(handle, () => ({
    send: () => {},
    scrollTop() {
      const reduced = window.matchMedia?.('(prefers-reduced-motion: reduce)').matches ?? false;
      frame.current?.contentWindow?.scrollTo({ top: 0, behavior: reduced ? 'auto' : 'smooth' });
    },
    selectAll() {
      const page = doc();
      if (!page?.body) return;
      const range = page.createRange();
      range.selectNodeContents(page.body);
      const selection = page.getSelection();
      selection?.removeAllRanges();
      selection?.addRange(range);
    },
    print() {
      const page = doc();
      if (!page) return false;
      void printPage(page.documentElement.outerHTML);
      return true;
    },
  }));

  // The theme changes in place: the page is not built again.
  useEffect(() => {
    const style = doc()?.querySelector('style[data-tl-theme-style]');
    if (style) style.textContent = themeCss;
  }, [themeCss]);

  function attach(page: Document): void {
    const view = page.defaultView;
    if (!view || attached.current.has(page) || !page.body) return;
    attached.current.add(page);
    const on = () => latest.current.events;
    const offset = () => frame.current?.getBoundingClientRect() ?? { left: 0, top: 0 };
    page.addEventListener(
      'keydown',
      (event) => {
        if (!(event.ctrlKey || event.metaKey) || event.altKey) return;
        if (event.key.toLowerCase() === 'f' || event.key.toLowerCase() === 'g') {
          event.preventDefault();
          on().onRequestFind();
        }
      },
      true,
    );
    view.addEventListener(
      'wheel',
      (event) => {
        if (!(event.ctrlKey || event.metaKey)) return;
        event.preventDefault();
        zoom.current = steppedZoom(zoom.current, event.deltaY);
        page.documentElement.style.setProperty('zoom', String(zoom.current));
        on().onZoom(Math.round(zoom.current * 100));
      },
      { capture: true, passive: false },
    );
    const onClick = (event: MouseEvent) => {
      if (event.button !== 0 && event.button !== 1) return;
      if (event.button === 0 && latest.current.inspecting) {
        const target = describeAt(page, event.clientX, event.clientY, event.target);
        if (target) {
          event.preventDefault();
          event.stopPropagation();
          on().onInspect(target);
        }
        return;
      }
      const link = (event.target as Element | null)?.closest?.('a[href]');
      const href = link?.getAttribute('href')?.trim() ?? '';
      if (!link || href === '' || href.startsWith('#')) return;
      event.preventDefault();
      on().onLink(href, event.button === 1 || event.ctrlKey || event.metaKey);
    };
    page.addEventListener('click', onClick, true);
    page.addEventListener('auxclick', (event) => event.button === 1 && onClick(event), true);
    page.addEventListener(
      'contextmenu',
      (event) => {
        const target = describeAt(page, event.clientX, event.clientY, event.target);
        if (!target) return;
        event.preventDefault();
        on().onContextTarget(target);
        const { left, top } = offset();
        on().onMenu(target, left + event.clientX, top + event.clientY);
      },
      true,
    );
    let queued = false;
    view.addEventListener(
      'scroll',
      () => {
        if (queued) return;
        queued = true;
        view.requestAnimationFrame(() => {
          queued = false;
          on().onScroll(view.scrollY);
        });
      },
      { passive: true },
    );
  }

  // After every load: handlers (for a while, in case the document is replaced), zoom, the place to show, the search.
  const onLoad = () => {
    const page = doc();
    const view = frame.current?.contentWindow;
    if (!page || !view) return;
    if (zoom.current !== 1) page.documentElement.style.setProperty('zoom', String(zoom.current));
    let frames = 0;
    const keepAttaching = () => {
      const current = doc();
      if (current) attach(current);
      frames += 1;
      if (frames < ATTACH_FRAMES && frame.current) requestAnimationFrame(keepAttaching);
    };
    keepAttaching();
    const place = latest.current.takePlace();
    restorePlace(page, view, place.fragment, place.offset);
    const search = lastSearch.current;
    if (search && latest.current.searchable) provider.find(search.query, search.options);
  };

  return (
    <iframe
      ref={frame}
      title="HTML preview"
      sandbox="allow-same-origin"
      srcDoc={html}
      onLoad={onLoad}
      data-tl-html-frame="safe"
      data-tessel-theme={themeKey}
      className="block h-full border-0 bg-ink"
      style={{ ...style, colorScheme }}
    />
  );
}

/** Shows the fragment's element, or puts the page back at `offset` frame after frame while it grows. */
function restorePlace(page: Document, view: Window, fragment: string | null, offset: number): void {
  if (fragment) {
    const target = page.getElementById(fragment) ?? page.getElementsByName(fragment)[0];
    target?.scrollIntoView();
    return;
  }
  if (offset <= 0) return;
  let frames = 0;
  let lastHeight = -1;
  let stopped = false;
  // The reader scrolling or pressing a key takes over at once.
  for (const type of ['wheel', 'keydown', 'mousedown', 'touchstart']) view.addEventListener(type, () => (stopped = true), { capture: true, once: true, passive: true });
  const step = () => {
    if (stopped) return;
    frames += 1;
    const scroller = page.scrollingElement ?? page.documentElement;
    const height = scroller.scrollHeight;
    const to = Math.min(offset, Math.max(0, height - view.innerHeight));
    view.scrollTo(0, to);
    if (frames < ATTACH_FRAMES && !(height === lastHeight && Math.abs(view.scrollY - to) < 1)) view.requestAnimationFrame(step);
    lastHeight = height;
  };
  view.requestAnimationFrame(step);
}
