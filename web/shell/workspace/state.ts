// Pure transitions of the workspace state. Each takes a state and answers the
// next one; side effects (grants to release) are answered next to it.
import { isUntitled } from '../bridge';
import { heldFiles, heldGrants } from './registry';
import { initialView, isLocalFile, moveTab as moveItem, nextActive, pushClosed } from './rules';
import type { DocumentInput, OpenDocument, ViewMeta, ViewMode, WorkspaceState } from './types';

export function emptyState(): WorkspaceState {
  return {
    openDocs: [],
    activePath: null,
    activationOrder: [],
    changed: new Set(),
    paneState: {},
    views: {},
    viewMeta: {},
    fingerprints: {},
    closedTabs: [],
    untitledCounter: 1,
    tabCounter: 1,
    openingPath: null,
    errorText: null,
    conflict: null,
    closePrompt: null,
    quitPrompt: null,
    restoring: false,
    pinned: new Set(),
    recent: [],
    urlDialogOpen: false,
  };
}

function without<T>(record: Readonly<Record<string, T>>, key: string): Record<string, T> {
  if (!(key in record)) return record as Record<string, T>;
  const next = { ...record };
  delete next[key];
  return next;
}

function setWithout(set: ReadonlySet<string>, key: string): ReadonlySet<string> {
  if (!set.has(key)) return set;
  const next = new Set(set);
  next.delete(key);
  return next;
}

export function setFlag(set: ReadonlySet<string>, key: string, on: boolean): ReadonlySet<string> {
  if (set.has(key) === on) return set;
  const next = new Set(set);
  if (on) next.add(key);
  else next.delete(key);
  return next;
}

export function findDoc(state: Pick<WorkspaceState, 'openDocs'>, path: string | null): OpenDocument | undefined {
  return path === null ? undefined : state.openDocs.find((doc) => doc.path === path);
}

/**
 * Puts a record in the tab list: in place of the open record with the same path
 * (keeping its tab key), or of `replacing` (a sibling image stepping in), else appended.
 */
export function upsertDoc(state: WorkspaceState, input: DocumentInput, replacing?: string): WorkspaceState {
  const at = state.openDocs.findIndex((doc) => doc.path === input.path);
  const index = at >= 0 ? at : replacing === undefined ? -1 : state.openDocs.findIndex((doc) => doc.path === replacing);
  let tabCounter = state.tabCounter;
  let tabKey: string;
  if (index >= 0) tabKey = state.openDocs[index]!.tabKey;
  else {
    tabKey = input.tabKey ?? `tab:${tabCounter}`;
    if (input.tabKey === undefined) tabCounter += 1;
  }
  const doc: OpenDocument = { ...input, tabKey };
  const openDocs = [...state.openDocs];
  if (index >= 0) openDocs[index] = doc;
  else openDocs.push(doc);
  const fingerprints = doc.fingerprint ? { ...state.fingerprints, [doc.path]: doc.fingerprint } : state.fingerprints;
  return { ...state, openDocs, tabCounter, fingerprints };
}

/** Gives a freshly opened document its first view, unless the path already has one. */
export function ensureView(state: WorkspaceState, doc: Pick<OpenDocument, 'path' | 'format' | 'lastView' | 'viewMeta'>): WorkspaceState {
  if (state.views[doc.path]) return state;
  return {
    ...state,
    views: { ...state.views, [doc.path]: initialView(doc.format, doc.lastView) },
    viewMeta: { ...state.viewMeta, [doc.path]: doc.viewMeta ?? {} },
  };
}

export function activate(state: WorkspaceState, path: string | null): WorkspaceState {
  if (path === null) return state.activePath === null ? state : { ...state, activePath: null };
  if (!findDoc(state, path)) return state;
  const order = state.activationOrder;
  if (state.activePath === path && order[order.length - 1] === path) return state;
  return { ...state, activePath: path, activationOrder: [...order.filter((p) => p !== path), path] };
}

export function setView(state: WorkspaceState, path: string, view: ViewMode): WorkspaceState {
  return state.views[path] === view ? state : { ...state, views: { ...state.views, [path]: view } };
}

export function mergeViewMeta(state: WorkspaceState, path: string, partial: ViewMeta): WorkspaceState {
  return { ...state, viewMeta: { ...state.viewMeta, [path]: { ...state.viewMeta[path], ...partial } } };
}

/** A new untitled draft, appended and active. */
export function addDraft(state: WorkspaceState, format: 'txt' | 'md' | 'docx', content = ''): { state: WorkspaceState; path: string } {
  const n = state.untitledCounter;
  const path = `untitled:${n}`;
  let next: WorkspaceState = { ...state, untitledCounter: n + 1 };
  next = upsertDoc(next, { path, displayName: `Untitled ${n}`, format, content });
  next = ensureView(next, { path, format: 'txt' });
  return { state: activate(next, path), path };
}

/**
 * A draft of an earlier run, back as a text draft under its own number; the
 * counter moves past it so no new draft reuses the number.
 */
export function restoreDraft(state: WorkspaceState, path: string): WorkspaceState {
  const n = Number(/^untitled:(\d+)$/.exec(path)?.[1] ?? NaN);
  if (!Number.isFinite(n)) return state;
  let next = upsertDoc(state, { path, displayName: `Untitled ${n}`, format: 'txt', content: '' });
  next = ensureView(next, { path, format: 'txt' });
  return next.untitledCounter > n ? next : { ...next, untitledCounter: n + 1 };
}

export interface CloseResult {
  state: WorkspaceState;
  /** Grants the backend can release now. */
  released: string[];
}

/** Closes a tab: chooses the next active one, remembers the tab for reopening, forgets its state. */
export function closeDoc(state: WorkspaceState, path: string): CloseResult {
  const doc = findDoc(state, path);
  if (!doc) return { state, released: [] };
  const openPaths = state.openDocs.map((d) => d.path);
  const next = state.activePath === path ? nextActive(openPaths, state.activationOrder, path) : state.activePath;
  let released: string[] = [];
  let closedTabs = state.closedTabs;
  if (doc.web) {
    ({ stack: closedTabs, released } = pushClosed(closedTabs, { path, url: doc.web.url }));
  } else if (isLocalFile(path)) {
    ({ stack: closedTabs, released } = pushClosed(closedTabs, { path }));
  }
  released = [...released, ...heldGrants(doc, state.paneState[path])];
  let result: WorkspaceState = {
    ...state,
    openDocs: state.openDocs.filter((d) => d.path !== path),
    activationOrder: state.activationOrder.filter((p) => p !== path),
    closedTabs,
    fingerprints: without(state.fingerprints, path),
    views: without(state.views, path),
    viewMeta: without(state.viewMeta, path),
    changed: setWithout(state.changed, path),
    paneState: without(state.paneState, path),
    conflict: state.conflict?.path === path || state.conflict?.holder === path ? null : state.conflict,
    closePrompt: state.closePrompt === path ? null : state.closePrompt,
  };
  if (state.activePath === path) {
    result = next === null ? { ...result, activePath: null } : activate(result, next);
  }
  return { state: result, released };
}

function moveKey<T>(record: Readonly<Record<string, T>>, from: string, to: string): Record<string, T> {
  if (!(from in record)) return record as Record<string, T>;
  const next = { ...record, [to]: record[from]! };
  delete next[from];
  return next;
}

/**
 * Puts `input` in the tab of `oldPath`, keeping its tab key. When the path
 * changes, the tab's view, view metadata, pages and place in the activation
 * order move with it, and it stays active if it was.
 */
export function replaceDoc(state: WorkspaceState, oldPath: string, input: DocumentInput): WorkspaceState {
  const index = state.openDocs.findIndex((doc) => doc.path === oldPath);
  if (index < 0) return upsertDoc(state, input);
  const to = input.path;
  const doc: OpenDocument = { ...input, tabKey: state.openDocs[index]!.tabKey };
  // A record already open under the new path gives way to the moving tab.
  const openDocs = state.openDocs.filter((d, i) => i === index || d.path !== to).map((d) => (d.path === oldPath ? doc : d));
  let next: WorkspaceState = {
    ...state,
    openDocs,
    fingerprints: doc.fingerprint ? { ...state.fingerprints, [to]: doc.fingerprint } : state.fingerprints,
  };
  if (to === oldPath) return next;
  next = {
    ...next,
    views: moveKey(next.views, oldPath, to),
    viewMeta: moveKey(next.viewMeta, oldPath, to),
    paneState: moveKey(next.paneState, oldPath, to),
    activationOrder: next.activationOrder.filter((p) => p !== to).map((p) => (p === oldPath ? to : p)),
    activePath: next.activePath === oldPath ? to : next.activePath,
  };
  return next;
}

/** Moves the tab of `from` before or after the tab of `to`; the tab order is the session's order too. */
export function moveTab(state: WorkspaceState, from: string, to: string, position: 'before' | 'after'): WorkspaceState {
  const paths = state.openDocs.map((doc) => doc.path);
  const source = paths.indexOf(from);
  const target = paths.indexOf(to);
  if (source < 0 || target < 0 || source === target) return state;
  const openDocs = moveItem(state.openDocs, source, target, position);
  return openDocs.every((doc, index) => doc === state.openDocs[index]) ? state : { ...state, openDocs };
}

/** Takes the newest closed tab off the stack. */
export function popClosed(state: WorkspaceState): { state: WorkspaceState; entry: { path: string; url?: string } | null } {
  const entry = state.closedTabs[state.closedTabs.length - 1];
  if (!entry) return { state, entry: null };
  return { state: { ...state, closedTabs: state.closedTabs.slice(0, -1) }, entry };
}

/** Replaces the document's slice of pane state; undefined removes it. */
export function setSlice(state: WorkspaceState, path: string, slice: unknown): WorkspaceState {
  if (state.paneState[path] === slice) return state;
  if (slice === undefined) return { ...state, paneState: without(state.paneState, path) };
  return { ...state, paneState: { ...state.paneState, [path]: slice } };
}

/** Sets or clears the mark of content the pane changed itself. */
export function setChanged(state: WorkspaceState, path: string, on: boolean): WorkspaceState {
  const changed = setFlag(state.changed, path, on);
  return changed === state.changed ? state : { ...state, changed };
}

/** Sorted, de-duplicated paths of open local files and of the files their panes hold besides them. */
export function watchList(state: Pick<WorkspaceState, 'openDocs' | 'paneState'>): string[] {
  const paths = new Set<string>();
  for (const doc of state.openDocs) {
    if (isLocalFile(doc.path)) paths.add(doc.path);
    for (const held of heldFiles(doc, state.paneState[doc.path])) paths.add(held);
  }
  return [...paths].sort();
}

export function draftsOf(state: WorkspaceState): string[] {
  return state.openDocs.filter((doc) => isUntitled(doc.path)).map((doc) => doc.path);
}
