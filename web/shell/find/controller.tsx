// The workspace's side of find: the providers registered per document, whether
// find can open, where the bar goes, and the keys and window events that open
// and step it.
import {
  createElement,
  useCallback,
  useEffect,
  useMemo,
  useReducer,
  useRef,
  useState,
  useSyncExternalStore,
  type ReactElement,
  type ReactNode,
} from 'react';
import type { FindDocument } from './crossDoc';
import { FIND_STEP_EVENT, FindBar, OPEN_FIND_EVENT } from './FindBar';
import { createFindSession, type FindSession } from './session';
import type { RegisterSearchProvider, SearchProvider } from './types';

/** "pane": the active pane places the bar itself; "float": the workspace floats it over the content. */
export type FindBarPlacement = 'pane' | 'float';

/** Where the bar goes for a document and the provider registered for it. */
export function findBarPlacement(doc: FindDocument | null | undefined, provider: SearchProvider | null): FindBarPlacement {
  return doc?.find?.placement(provider?.kind) ?? 'float';
}

/** How long find asked for before the active document's pane is up waits for its provider. */
export const PENDING_FIND_MS = 2000;

/** Whether the pane of a document registers a search provider once it is up. */
function paneSearches(doc: FindDocument): boolean {
  return doc.find?.searches ?? true;
}

/**
 * Whether find can open: a provider exists, or the document's pane registers one
 * once its document has loaded (an HTML page, a Word document).
 */
export function canOpenFind(doc: FindDocument | null | undefined, provider: SearchProvider | null): boolean {
  if (!doc) return false;
  return provider !== null || doc.find?.opensEarly === true;
}

/** What a key press means to find, before knowing whether it can act. */
export type FindKeyAction = 'find' | 'replace' | 'step-next' | 'step-prev' | null;

/** Ctrl (or Command) with F or G: find; with H: replace; F3: step, backwards with Shift. */
export function findKeyAction(event: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey'>): FindKeyAction {
  const mod = event.ctrlKey || event.metaKey;
  if (!mod) {
    if (event.key === 'F3' && !event.altKey) return event.shiftKey ? 'step-prev' : 'step-next';
    return null;
  }
  if (event.altKey || event.shiftKey) return null;
  const key = event.key.toLowerCase();
  if (key === 'f' || key === 'g') return 'find';
  if (key === 'h') return 'replace';
  return null;
}

export interface FindControllerOptions {
  /** The open documents in tab order. */
  documents: readonly FindDocument[];
  activePath: string | null;
  /** Makes a document active (the search across documents shows matches in other tabs). */
  activate: (path: string) => void | Promise<void>;
  /** Listen for the find keys on the window; leave off when the shell's key handler calls `handleKey`. */
  listenKeys?: boolean;
  /** The session to drive; one is created when absent. */
  session?: FindSession;
  /** A registry the workspace already keeps; the controller keeps its own when absent. */
  registry?: SearchRegistry;
}

/** Providers kept per document path, with change notification. */
export interface SearchRegistry {
  searchProviderFor(path: string): SearchProvider | null;
  subscribeSearch(listener: () => void): () => void;
  registerSearchProvider?(path: string, provider: SearchProvider | null): void;
}

export interface FindController {
  session: FindSession;
  isOpen: boolean;
  /** Find can be opened for the active document, or asked for while its pane is still coming up. */
  canOpen: boolean;
  /** The provider the bar drives: the active document's, or the one over all documents. */
  provider: SearchProvider | null;
  getProvider: (path: string) => SearchProvider | null;
  /** The latest registration per path wins; null removes it. */
  registerSearchProvider: (path: string, provider: SearchProvider | null) => void;
  /** `registerSearchProvider` bound to a path; the same function every time for a path. */
  searchProviderFor: (path: string) => RegisterSearchProvider;
  openFind: (replaceMode?: boolean) => void;
  openFindAll: () => void;
  closeFind: () => void;
  /** Handles a keydown of the find keys; true when it acted (its default is then prevented). */
  handleKey: (event: KeyboardEvent) => boolean;
  /** The bar, while find is open, a document is active and a provider exists. */
  findBar: ReactElement | null;
  placement: FindBarPlacement;
}

export function useFindController(options: FindControllerOptions): FindController {
  const { documents, activePath, listenKeys = false } = options;
  const [ownSession] = useState(() => (options.session ? null : createFindSession()));
  const session = options.session ?? ownSession!;
  const snapshot = useSyncExternalStore(session.subscribe, session.getSnapshot, session.getSnapshot);

  const own = useRef(new Map<string, SearchProvider>());
  const [version, bump] = useReducer((n: number) => n + 1, 0);
  const external = options.registry ?? null;

  useEffect(() => {
    if (!external) return undefined;
    const unsubscribe = external.subscribeSearch(bump);
    bump(); // registrations made before this subscription
    return unsubscribe;
  }, [external]);

  const registerSearchProvider = useCallback(
    (path: string, provider: SearchProvider | null) => {
      if (external) {
        external.registerSearchProvider?.(path, provider);
        return;
      }
      const map = own.current;
      if ((map.get(path) ?? null) === provider) return;
      if (provider) map.set(path, provider);
      else map.delete(path);
      bump();
    },
    [external],
  );

  const bound = useRef(new Map<string, RegisterSearchProvider>());
  const searchProviderFor = useCallback(
    (path: string): RegisterSearchProvider => {
      let fn = bound.current.get(path);
      if (!fn) {
        fn = (provider) => registerSearchProvider(path, provider);
        bound.current.set(path, fn);
      }
      return fn;
    },
    [registerSearchProvider],
  );

  // A new identity whenever registrations change, so that the bar re-renders.
  const getProvider = useCallback(
    (path: string) => (external ? external.searchProviderFor(path) : (own.current.get(path) ?? null)),
    [version, external],
  );

  const activateRef = useRef(options.activate);
  activateRef.current = options.activate;
  const activate = useCallback((path: string) => activateRef.current(path), []);

  const activeDoc = useMemo(
    () => (activePath ? (documents.find((doc) => doc.path === activePath) ?? null) : null),
    [documents, activePath],
  );
  const activeProvider = activePath ? getProvider(activePath) : null;
  const provider = session.currentProvider({ activeProvider, documents, getProvider, activate });
  const ready = canOpenFind(activeDoc, provider);
  // A document shown for the first time puts its pane up a few frames after it becomes active.
  const awaitingPane = !ready && activeDoc !== null && activeProvider === null && paneSearches(activeDoc);
  const canOpen = ready || awaitingPane;
  const placement = findBarPlacement(activeDoc, activeProvider);
  const visible = snapshot.open && activeDoc !== null && provider !== null;

  const latest = useRef({ ready, awaitingPane, activePath, provider, open: snapshot.open });
  latest.current = { ready, awaitingPane, activePath, provider, open: snapshot.open };

  // Find asked for while the pane is still coming opens once its provider arrives, if it does soon.
  const pending = useRef<{ path: string; replace: boolean; timer: ReturnType<typeof setTimeout> } | null>(null);
  const dropPending = useCallback(() => {
    if (pending.current) clearTimeout(pending.current.timer);
    pending.current = null;
  }, []);
  /** Opens find, or has it open once the pane is up; `needsReplace` asks only of a provider that can replace. */
  const request = useCallback(
    (replace: boolean, needsReplace = false): boolean => {
      const now = latest.current;
      if (now.ready) {
        if (needsReplace && !now.provider?.canReplace) return false;
        session.open({ replace });
        return true;
      }
      if (!now.awaitingPane || now.activePath === null) return false;
      dropPending();
      pending.current = { path: now.activePath, replace, timer: setTimeout(dropPending, PENDING_FIND_MS) };
      return true;
    },
    [session, dropPending],
  );
  useEffect(() => {
    const waiting = pending.current;
    if (!waiting) return;
    if (waiting.path !== activePath) dropPending();
    else if (activeProvider) {
      dropPending();
      session.open({ replace: waiting.replace && activeProvider.canReplace });
    }
  }, [activePath, activeProvider, session, dropPending]);
  useEffect(() => dropPending, [dropPending]);

  const openFind = useCallback((replaceMode = false) => void request(replaceMode), [request]);
  const openFindAll = useCallback(() => session.open({ scope: 'all', replace: false }), [session]);
  const closeFind = useCallback(() => session.close(), [session]);

  const handleKey = useCallback(
    (event: KeyboardEvent): boolean => {
      const action = findKeyAction(event);
      if (!action) return false;
      const now = latest.current;
      if ((action === 'step-next' || action === 'step-prev') && now.open) {
        window.dispatchEvent(new CustomEvent(FIND_STEP_EVENT, { detail: { dir: action === 'step-next' ? 1 : -1 } }));
      } else if (!request(action === 'replace', action === 'replace')) {
        return false;
      }
      event.preventDefault();
      return true;
    },
    [request],
  );

  useEffect(() => {
    const onOpenFind = () => openFind(false);
    window.addEventListener(OPEN_FIND_EVENT, onOpenFind);
    return () => window.removeEventListener(OPEN_FIND_EVENT, onOpenFind);
  }, [openFind]);

  useEffect(() => {
    if (!listenKeys) return undefined;
    const onKey = (event: KeyboardEvent) => {
      if (!event.defaultPrevented) handleKey(event);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [listenKeys, handleKey]);

  // With no active document there is nothing to search: close, clearing highlights.
  useEffect(() => {
    if (snapshot.open && !activePath) session.close();
  }, [snapshot.open, activePath, session]);

  // Forget the bound registration functions of documents that closed.
  useEffect(() => {
    const open = new Set(documents.map((doc) => doc.path));
    for (const path of [...bound.current.keys()]) if (!open.has(path)) bound.current.delete(path);
  }, [documents]);

  const findBar = useMemo(
    () =>
      visible
        ? createElement(FindBar, {
            session,
            provider: activeProvider,
            documents,
            getProvider,
            onActivate: activate,
          })
        : null,
    [visible, session, activeProvider, documents, getProvider, activate],
  );

  return {
    session,
    isOpen: snapshot.open,
    canOpen,
    provider,
    getProvider,
    registerSearchProvider,
    searchProviderFor,
    openFind,
    openFindAll,
    closeFind,
    handleKey,
    findBar,
    placement,
  };
}

/** Floats the bar at the top right of the content plane, for panes that do not place it. */
export function FindBarFloat({ children, top = 12 }: { children: ReactNode; top?: number }) {
  if (!children) return null;
  return createElement(
    'div',
    {
      'data-tl-find-float': '',
      className: 'pointer-events-none absolute right-3 z-30 flex max-w-[calc(100%-1.5rem)] justify-end',
      style: { top },
    },
    createElement('div', { className: 'pointer-events-auto max-w-full' }, children),
  );
}
