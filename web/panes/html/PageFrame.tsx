// The frame a page shows in, in either view: an opaque origin ("allow-scripts"
// only), so that nothing in it can reach the app. In the interactive view the
// page's own scripts run there; in the Safe view the page is sanitised and its
// policy admits no script but the bridge. Everything between the page and the
// pane goes through the bridge's messages; a message counts only when it comes
// from this frame's window with this pane's session id.
import { useEffect, useImperativeHandle, useRef, type CSSProperties, type Ref } from 'react';
import { useFramedSearchProvider, type RegisterSearchProvider } from '../../shell/services';
import { acceptFrameMessage, findRequest, sendToFrame, type PaneRequest, type TargetDescription } from './bridge';
import { printFailed, printPage } from './printing';

/** How long the pane waits for the page's markup when it prints. */
export const PRINT_ANSWER_MS = 5000;

export interface PreviewHandle {
  send(request: PaneRequest): void;
  scrollTop(): void;
  selectAll(): void;
  /** Prints the page; false when the view cannot. */
  print(): boolean;
}

export interface PreviewEvents {
  onLink(href: string, newTab: boolean): void;
  onScroll(y: number): void;
  onZoom(percent: number): void;
  onRequestFind(): void;
  /** The pane's menu at a point of the app's window. */
  onMenu(target: TargetDescription, x: number, y: number): void;
  onContextTarget(target: TargetDescription): void;
  onInspect(target: TargetDescription): void;
  /** A new document of the frame has loaded. */
  onFrameLoad(): void;
}

export interface PageFrameProps {
  /** The Safe view's frame is told apart by its title and carries the theme it was last given. */
  safe: boolean;
  themeKey: string;
  html: string;
  nonce: number;
  sessionId: string;
  colorScheme: 'dark' | 'light';
  style: CSSProperties;
  /** The view's find provider is registered. */
  searchable: boolean;
  registerSearchProvider: RegisterSearchProvider;
  events: PreviewEvents;
  handle: Ref<PreviewHandle>;
}

export function PageFrame({ safe, themeKey, html, nonce, sessionId, colorScheme, style, searchable, registerSearchProvider, events, handle }: PageFrameProps) {
  const frame = useRef<HTMLIFrameElement>(null);
  const latest = useRef(events);
  useEffect(() => {
    latest.current = events;
  });
  const printing = useRef<ReturnType<typeof setTimeout> | null>(null);
  const send = (request: PaneRequest) => sendToFrame(frame.current?.contentWindow, sessionId, request);

  const { resolveFindResult } = useFramedSearchProvider({
    enabled: searchable,
    kind: 'html-preview',
    send: (request) => send(findRequest(request)),
    registerSearchProvider,
  });

  useImperativeHandle(handle, () => ({
    send,
    scrollTop: () => send({ type: 'scroll-top' }),
    selectAll: () => send({ type: 'select-all' }),
    print() {
      if (printing.current !== null) clearTimeout(printing.current);
      // A page that never answers (it replaced its document) prints nothing; that is said.
      printing.current = setTimeout(() => {
        printing.current = null;
        printFailed();
      }, PRINT_ANSWER_MS);
      send({ type: 'print' });
      return true;
    },
  }));

  useEffect(() => {
    const onMessage = (event: MessageEvent) => {
      const message = acceptFrameMessage(event, frame.current?.contentWindow, sessionId);
      if (!message) return;
      const on = latest.current;
      switch (message.type) {
        case 'link':
          on.onLink(message.href, message.newTab);
          break;
        case 'scroll':
          on.onScroll(message.y);
          break;
        case 'zoom':
          on.onZoom(message.percent);
          break;
        case 'find-open':
          on.onRequestFind();
          break;
        case 'find-result':
          resolveFindResult(message.requestId, { count: message.count, activeIndex: message.activeIndex });
          break;
        case 'inspect-target':
          on.onInspect(message.target);
          break;
        case 'context-target':
          on.onContextTarget(message.target);
          break;
        case 'inspect-menu': {
          const rect = frame.current?.getBoundingClientRect();
          on.onMenu(message.target, (rect?.left ?? 0) + message.x, (rect?.top ?? 0) + message.y);
          break;
        }
        case 'print-content':
          if (printing.current === null) break;
          clearTimeout(printing.current);
          printing.current = null;
          void printPage(message.html);
          break;
      }
    };
    window.addEventListener('message', onMessage);
    return () => window.removeEventListener('message', onMessage);
  }, [sessionId, resolveFindResult]);

  useEffect(
    () => () => {
      if (printing.current !== null) clearTimeout(printing.current);
    },
    [],
  );

  return (
    <iframe
      key={nonce}
      ref={frame}
      title={safe ? 'HTML preview' : 'Interactive HTML preview'}
      sandbox="allow-scripts"
      srcDoc={html}
      onLoad={() => latest.current.onFrameLoad()}
      data-tl-html-frame={safe ? 'safe' : 'interactive'}
      data-tessel-theme={safe ? themeKey : undefined}
      className="block h-full border-0 bg-ink"
      style={{ ...style, colorScheme }}
    />
  );
}
