// The files the system asked the app to open, asked for as the bundle starts rather than once the
// workspace is on screen: each is read meanwhile and its pane's early work (decoding a picture,
// fetching a PDF) begun; the pane's code starts loading once the window is on screen, since
// evaluating a large pane's code would hold up the first frame. The start-up restore takes the
// paths and the subscription over, and opening a path takes its read over. A file the system
// sends before the restore listens waits for it.
import { initialOpenPaths, isUnsupportedExtension, listen, readDocument, type ReadDocument } from '../bridge';
import { detectFormat, type DocumentFormat } from '../formats';
import { whenShown } from '../window';

type Handler = (path: string) => void;
export interface EarlyPanes {
  /** Loads the code of a format's pane. */
  load: (format: DocumentFormat) => void;
  /** Starts the pane's own early work on a document. */
  warm: (doc: ReadDocument) => void;
}

interface Early {
  /** The paths that waited for the UI; handed over once. */
  paths: Promise<string[]> | null;
  reads: Map<string, Promise<ReadDocument>>;
  unlisten: Promise<() => void>;
  handler: Handler | null;
  heard: string[];
}

let early: Early | null = null;

function eventPath(payload: unknown): string | null {
  if (typeof payload === 'string') return payload || null;
  if (typeof payload === 'object' && payload !== null) {
    const path = (payload as { path?: unknown }).path;
    return typeof path === 'string' && path !== '' ? path : null;
  }
  return null;
}

/** Subscribes to the backend's "open-file". */
function listenOpenFile(handler: Handler): Promise<() => void> {
  return listen<unknown>('open-file', (payload) => {
    const path = eventPath(payload);
    if (path) handler(path);
  });
}

/** Takes the paths the system asked for and starts reading them. Once per page. */
export function beginEarlyOpen(panes: EarlyPanes): void {
  if (early) return;
  const state: Early = { paths: null, reads: new Map(), unlisten: Promise.resolve(() => {}), handler: null, heard: [] };
  early = state;
  // Subscribed before the paths are taken, as the restore does, so that no file falls in between.
  state.unlisten = listenOpenFile((path) => (state.handler ? state.handler(path) : state.heard.push(path)));
  // Without the event, files still arrive through the initial paths.
  state.paths = state.unlisten.then(
    () => initialOpenPaths(),
    () => initialOpenPaths(),
  );
  state.paths.then(
    (paths) => {
      for (const path of paths) {
        if (isUnsupportedExtension(path)) continue;
        const read = readDocument(path);
        // A failed read is met again, and shown, by the opening that takes it over.
        read.then(panes.warm, () => {});
        state.reads.set(path, read);
        void whenShown().then(() => panes.load(detectFormat(path)));
      }
    },
    () => {},
  );
}

/** Subscribes `handler` to "open-file": the early subscription, with what it heard meanwhile, when there is one. */
export function listenForFiles(handler: Handler): Promise<() => void> {
  const state = early;
  if (!state || state.handler) return listenOpenFile(handler);
  state.handler = handler;
  for (const path of state.heard.splice(0)) handler(path);
  return state.unlisten;
}

/** The paths that waited for the UI: those taken at start, once, else the bridge command's. */
export function takeInitialPaths(): Promise<string[]> {
  const paths = early?.paths ?? null;
  if (early) early.paths = null;
  return paths ?? initialOpenPaths();
}

/** The read of `path` begun at start, handed over once. */
export function takeEarlyRead(path: string): Promise<ReadDocument> | null {
  const read = early?.reads.get(path) ?? null;
  if (read) early!.reads.delete(path);
  return read;
}

/** Forgets the early start (for tests). */
export function resetEarlyOpen(): void {
  early = null;
}
