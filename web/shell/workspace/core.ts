// The one state of the workspace and the one way to change it, shared by the
// sections of the controller (library, opening, drafts, closing, changes on
// disk, view state, registrations, saving, quitting, session). Each section
// reaches the others through `ops`, which the controller fills once all exist.
import type { DocumentFormat, ReadDocument } from '../bridge';
import type { Saver } from '../saving';
import type { ToastKind } from '../toasts';
import type { PaneHooksContext } from './descriptor';
import { EditStore } from './edits';
import { isDirty } from './registry';
import { titleFor } from './rules';
import { emptyState, findDoc } from './state';
import type { OpenDocument, WorkspaceState } from './types';

export interface OpenOptions {
  background?: boolean;
  deferLibraryRefresh?: boolean;
  /** The tab is added only once this has settled: reads run side by side, tabs keep their order. */
  after?: Promise<unknown>;
}

/** What one section calls of another. */
export interface CrossOps {
  activate(path: string): void;
  open(path: string, options?: OpenOptions): Promise<string | null>;
  openLiveUrl(text: string, options?: { background?: boolean }): string | null;
  doClose(path: string): void;
  duplicateAsDraft(text: string, message?: string): string;
  refreshRecent(): Promise<void>;
  refreshPinned(path: string): Promise<void>;
  markSelfSaved(path: string): void;
  /** Notes a write of a path starting; answers the function that notes its end. */
  beginWrite(path: string): () => void;
  /** Forgets what the panes of a path registered. */
  forgetRegistrations(path: string): void;
  /** Writes a path's pending view state now. */
  flushViewState(path: string): void;
  /** Writes every pending view state now. */
  flushAllViewState(): void;
  onSave(path: string, options?: { silent?: boolean }): Promise<string | null>;
  saver: Saver;
  hooks: PaneHooksContext;
}

export interface CoreOptions {
  /** Shows a short toast (info unless said otherwise). */
  notify?: (text: string, kind?: ToastKind) => void;
  /** Starts loading the pane code of a format in the background, and the pane's early work on a document just read. */
  preload?: (format: DocumentFormat, doc?: ReadDocument) => void;
  /** The application's own origin, which URL tabs must never frame. */
  origin?: string;
  now?: () => number;
}

export type Core = ReturnType<typeof createCore>;

export function createCore(options: CoreOptions) {
  const edits = new EditStore();
  let state = emptyState();
  const listeners = new Set<() => void>();
  /** Run after every change of the state, before listeners hear of it. */
  const effects: ((previous: WorkspaceState, next: WorkspaceState) => void)[] = [];

  function getState(): WorkspaceState {
    return state;
  }

  function subscribe(listener: () => void): () => void {
    listeners.add(listener);
    return () => listeners.delete(listener);
  }

  function update(change: (current: WorkspaceState) => WorkspaceState): void {
    const previous = state;
    const next = change(state);
    if (next === state) return;
    state = next;
    for (const effect of effects) effect(previous, next);
    for (const listener of [...listeners]) listener();
  }

  const doc = (path: string | null): OpenDocument | undefined => findDoc(state, path);
  const dirty = (record: OpenDocument): boolean => isDirty(record, state, edits.getEditSnapshot);
  const title = (record: OpenDocument): string => titleFor(record, edits.getEditSnapshot(record.path));
  const setError = (text: string | null) => update((s) => (s.errorText === text ? s : { ...s, errorText: text }));
  const toast = (text: string, kind?: ToastKind) => options.notify?.(text, kind);

  return {
    edits,
    getState,
    subscribe,
    update,
    effects,
    doc,
    isDirty: dirty,
    titleFor: title,
    setError,
    toast,
    now: options.now ?? Date.now,
    origin: options.origin ?? (typeof window === 'undefined' ? '' : window.location.origin),
    preload: options.preload,
    /** Filled by the controller once every section exists. */
    ops: null as unknown as CrossOps,
    dispose(): void {
      edits.dispose();
      listeners.clear();
    },
  };
}
