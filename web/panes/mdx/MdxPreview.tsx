// The preview: a frame with an opaque origin, made once per pane, into which every compiled result
// is posted and rendered. Everything between the frame and the pane goes through messages; a
// message counts only when it comes from this frame's window with this pane's session id.
import { useCallback, useEffect, useRef, useState, type Dispatch } from 'react';
import {
  afterTwoFrames,
  logEvent,
  PRINT_EVENT,
  useFramedSearchProvider,
  useSettings,
  type OnOpenPath,
  type RegisterSearchProvider,
} from '../../shell/services';
import { findRequest } from '../html/bridge';
import { printFailed, printPage } from '../html/printing';
import { ErrorCard } from './ErrorCard';
import { frameDocument, frameThemeCss } from './frame';
import { followLink } from './links';
import { printMarkup } from './printing';
import { acceptFrameMessage, newSessionId, sendToFrame, type PaneRequest } from './messages';
import { shownError, type PreviewAction, type PreviewState } from './preview';

/** How long a print waits for the frame's markup. */
export const PRINT_ANSWER_MS = 5000;

export interface MdxPreviewProps {
  state: PreviewState;
  dispatch: Dispatch<PreviewAction>;
  documentPath: string;
  /** Out of sight (the source drawer fills the pane); the frame stays. */
  hidden: boolean;
  /** The preview, not the source drawer, answers find and printing. */
  inFront: boolean;
  active: boolean;
  registerSearchProvider: RegisterSearchProvider;
  onOpenPath: OnOpenPath;
  onImportGranted(entryPath: string, grantedPath: string): void;
}

const randomNonce = (): string => [...crypto.getRandomValues(new Uint8Array(16))].map((byte) => byte.toString(16).padStart(2, '0')).join('');

export function MdxPreview(props: MdxPreviewProps) {
  const { state, documentPath, hidden, inFront, active, registerSearchProvider } = props;
  const latest = useRef(props);
  useEffect(() => {
    latest.current = props;
  });

  const [sessionId] = useState(newSessionId);
  const [srcDoc] = useState(() => frameDocument({ sessionId, nonce: randomNonce(), themeCss: frameThemeCss() }));
  const frame = useRef<HTMLIFrameElement>(null);
  const send = useCallback((request: PaneRequest) => sendToFrame(frame.current?.contentWindow, sessionId, request), [sessionId]);
  // Counts the frame's loads: whatever the frame holds is posted again after each.
  const [loads, setLoads] = useState(0);

  useEffect(() => {
    if (loads > 0 && state.compiled) send({ type: 'compiled', ...state.compiled });
  }, [loads, state.compiled, send]);

  // The theme's colours, again after every change of theme.
  const { settings } = useSettings();
  const themeKey = [settings.themeId, settings.bodyThemeId, settings.primaryAccentId, settings.customPrimary, settings.contrast].join('|');
  useEffect(() => (loads > 0 ? afterTwoFrames(() => send({ type: 'apply-theme', css: frameThemeCss() })) : undefined), [themeKey, loads, send]);

  // Find inside the frame, while a rendered document is shown.
  const searchable = inFront && loads > 0 && state.phase === 'ok' && state.runtimeError === null;
  const { resolveFindResult } = useFramedSearchProvider({
    enabled: searchable,
    kind: 'markdown-preview',
    send: (request) => send(findRequest(request)),
    registerSearchProvider,
  });

  // Printing: the frame's markup, printed in the app's print host.
  const printing = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => {
    if (!active || !inFront) return undefined;
    const onPrint = (event: Event) => {
      if (!frame.current?.contentWindow) return;
      event.preventDefault();
      if (printing.current !== null) clearTimeout(printing.current);
      printing.current = setTimeout(() => {
        printing.current = null;
        printFailed('mdx');
      }, PRINT_ANSWER_MS);
      send({ type: 'print' });
    };
    window.addEventListener(PRINT_EVENT, onPrint);
    return () => window.removeEventListener(PRINT_EVENT, onPrint);
  }, [active, inFront, send]);
  useEffect(
    () => () => {
      if (printing.current !== null) clearTimeout(printing.current);
    },
    [],
  );

  useEffect(() => {
    const onMessage = (event: MessageEvent) => {
      const message = acceptFrameMessage(event, frame.current?.contentWindow, sessionId);
      if (!message) return;
      const on = latest.current;
      switch (message.type) {
        case 'link':
          void followLink(message.href, message.newTab, { documentPath: on.documentPath, onOpenPath: on.onOpenPath, onImportGranted: on.onImportGranted });
          break;
        case 'find-result':
          resolveFindResult(message.requestId, { count: message.count, activeIndex: message.activeIndex });
          break;
        case 'find-open':
          window.dispatchEvent(new Event('tessel:open-find'));
          break;
        case 'runtime-error':
          logEvent('mdx:runtime-error', message.name ? `${message.name}: ${message.message}` : message.message);
          on.dispatch({ type: 'runtime-error', name: message.name, message: message.message });
          break;
        case 'compile-error':
          on.dispatch({ type: 'failed', error: message.error });
          break;
        case 'print-content':
          // Only the answer to a print the pane asked for.
          if (printing.current === null) break;
          clearTimeout(printing.current);
          printing.current = null;
          void printPage(printMarkup(message.html), 'mdx');
          break;
        case 'height':
          break;
      }
    };
    window.addEventListener('message', onMessage);
    return () => window.removeEventListener('message', onMessage);
  }, [sessionId, resolveFindResult]);

  const error = shownError(state);
  return (
    <div data-tl-mdx-preview={state.phase} className={`relative min-h-0 min-w-0 flex-1 bg-reader-surface ${hidden ? 'hidden' : ''}`}>
      <iframe
        ref={frame}
        title="MDX preview"
        sandbox="allow-scripts allow-modals"
        srcDoc={srcDoc}
        onLoad={() => setLoads((count) => count + 1)}
        data-tl-mdx-frame=""
        className="absolute inset-0 block h-full w-full border-0"
      />
      <div
        className={`pointer-events-none absolute top-3 right-4 rounded-md border border-line bg-panel px-2.5 py-1 text-[11px] text-muted shadow-sm transition-opacity ${
          state.phase === 'compiling' ? 'opacity-100 delay-300' : 'opacity-0'
        }`}
      >
        {state.phase === 'compiling' ? 'Compiling…' : ''}
      </div>
      {error && <ErrorCard error={error} documentPath={documentPath} />}
    </div>
  );
}
