// The pane registry: where a document's format meets the shell. Everything the
// shell does differently by format it asks of the descriptor of the pane that
// serves the format (web/panes/registry.ts lists them).
import { PANE_DESCRIPTORS } from '../../panes/registry';
import type { ReadDocument } from '../bridge';
import type { DocumentFormat, ViewMode } from '../formats';
import type { ComponentType } from 'react';
import type { DirtyProbe, FindTraits, PaneDescriptor, PaneLoader, ZoomRule } from './descriptor';
import { textDiffers } from './rules';
import type { EditReader, OpenDocument, WorkspaceState } from './types';

export { PANE_DESCRIPTORS };

const BY_FORMAT = new Map<DocumentFormat, PaneDescriptor>();
for (const pane of PANE_DESCRIPTORS) {
  for (const format of pane.formats) {
    if (BY_FORMAT.has(format)) throw new Error(`two panes serve ${format}: ${BY_FORMAT.get(format)!.name} and ${pane.name}`);
    BY_FORMAT.set(format, pane);
  }
}

/** The pane that serves documents of `format`; formats no pane names go to the one that serves "unknown". */
export function paneFor(format: DocumentFormat): PaneDescriptor {
  const pane = BY_FORMAT.get(format) ?? BY_FORMAT.get('unknown');
  if (!pane) throw new Error(`no pane serves ${format}`);
  return pane;
}

// eslint-disable-next-line @typescript-eslint/no-explicit-any
type PaneComponent = ComponentType<any>;

const loading = new Map<PaneLoader, Promise<{ default: PaneComponent }>>();
const loaded = new Map<PaneLoader, PaneComponent>();

/** Loads a pane's code once; a failed load may be tried again. */
export function loadPane(load: PaneLoader): Promise<{ default: PaneComponent }> {
  let pending = loading.get(load);
  if (!pending) {
    pending = (load() as Promise<{ default: PaneComponent }>).then(
      (module) => {
        loaded.set(load, module.default);
        return module;
      },
      (error: unknown) => {
        loading.delete(load);
        throw error;
      },
    );
    loading.set(load, pending);
  }
  return pending;
}

/** The pane's component when its code is already in, so that it renders without suspending. */
export function loadedPane(load: PaneLoader): PaneComponent | undefined {
  return loaded.get(load);
}

/** Starts loading the code a format needs, and the pane's own early work on `doc`, so that its first paint does not wait for them. */
export function preloadPane(format: DocumentFormat, doc?: ReadDocument): void {
  const pane = paneFor(format);
  for (const load of [pane.load, ...(pane.preload ?? [])]) {
    // A failed preload is retried by the lazy component, which shows its own error.
    if (load) loadPane(load).catch(() => {});
  }
  if (doc) warmPane(doc);
}

/** Starts the pane's own early work on `doc` (decoding a picture, fetching a PDF), without loading its code. */
export function warmPane(doc: ReadDocument): void {
  paneFor(doc.format).warm?.(doc);
}

/** How long after start the text editor's code loads when the page never goes idle before. */
export const WARM_TEXT_PANE_MS = 1500;

/**
 * Loads the code of text documents' pane once the window has settled, so that the first document
 * opened does not wait the better part of a second for it. Answers a cancel.
 */
export function warmTextPane(): () => void {
  const load = () => preloadPane('txt');
  const idle = (window as { requestIdleCallback?: (run: () => void, opts: { timeout: number }) => number }).requestIdleCallback;
  if (idle) {
    const id = idle(load, { timeout: WARM_TEXT_PANE_MS });
    return () => window.cancelIdleCallback(id);
  }
  const timer = setTimeout(load, WARM_TEXT_PANE_MS);
  return () => clearTimeout(timer);
}

/** The dirty rule: whatever the document's pane says, the text differing from the content otherwise. */
export function isDirty(doc: OpenDocument, state: Pick<WorkspaceState, 'changed' | 'paneState'>, editOf: EditReader): boolean {
  const pane = paneFor(doc.format);
  if (!pane.isDirty) return textDiffers(doc, editOf);
  const probe: DirtyProbe = { edit: editOf(doc.path), changed: state.changed.has(doc.path), slice: state.paneState[doc.path] };
  return pane.isDirty(doc, probe);
}

export function findTraits(format: DocumentFormat, view: ViewMode): FindTraits {
  return paneFor(format).find(view);
}

export function zoomRule(format: DocumentFormat, view: ViewMode): ZoomRule {
  return paneFor(format).zoom(view);
}

/** Files the document's pane holds besides the document's own, to watch for changes on disk. */
export function heldFiles(doc: OpenDocument, slice: unknown): readonly string[] {
  return slice === undefined ? [] : (paneFor(doc.format).watched?.(slice) ?? []);
}

/** Grants the document's pane took besides the document's own, released when it closes. */
export function heldGrants(doc: OpenDocument, slice: unknown): readonly string[] {
  return slice === undefined ? [] : (paneFor(doc.format).released?.(slice, doc.path) ?? []);
}
