// An in-memory workspace for the saving tests: records, edits, the panes'
// changed marks and state, and everything the saver reports.
import { vi } from 'vitest';
import { isDirty } from '../workspace/registry';
import { titleFor } from '../workspace/rules';
import type { DocxMenuApi } from '../workspace/paneProps';
import type { Conflict, DocumentInput, Fingerprint, OpenDocument } from '../workspace/types';
import type { SaveHost, ToastKind } from './host';

export interface TestHost extends SaveHost {
  docs: OpenDocument[];
  edits: Map<string, string>;
  active: string | null;
  /** Paths whose pane changed the content itself. */
  changed: Set<string>;
  slices: Map<string, unknown>;
  fingerprints: Map<string, Fingerprint>;
  toasts: { text: string; kind?: ToastKind }[];
  errors: string[];
  selfSaved: string[];
  closed: string[];
  conflicts: Conflict[];
  /** What the panes registered: serialisers, print functions, Word menus. */
  saveFns: Map<string, (...args: never[]) => unknown>;
  printFns: Map<string, () => boolean | Promise<boolean>>;
  menus: Map<string, DocxMenuApi>;
}

let tabs = 0;

export function doc(path: string, fields: Partial<OpenDocument> = {}): OpenDocument {
  tabs += 1;
  const name = path.startsWith('untitled:') ? `Untitled ${path.slice(9)}` : path.split('/').pop()!;
  return { path, displayName: name, format: 'txt', content: '', encoding: 'UTF-8', tabKey: `tab:${tabs}`, ...fields };
}

export function createTestHost(initial: OpenDocument[] = []): TestHost {
  const host: TestHost = {
    docs: [...initial],
    edits: new Map(),
    active: initial[0]?.path ?? null,
    changed: new Set(),
    slices: new Map(),
    fingerprints: new Map(),
    toasts: [],
    errors: [],
    selfSaved: [],
    closed: [],
    conflicts: [],
    saveFns: new Map(),
    printFns: new Map(),
    menus: new Map(),
    getDocument: (path) => host.docs.find((d) => d.path === path),
    openDocuments: () => host.docs,
    activePath: () => host.active,
    isDirty: (d) => isDirty(d, { changed: host.changed, paneState: Object.fromEntries(host.slices) }, (p) => host.edits.get(p)),
    titleFor: (d) => titleFor(d, host.edits.get(d.path)),
    getEdit: (path) => host.edits.get(path),
    setEdit: (path, text) => {
      if (text === undefined) host.edits.delete(path);
      else host.edits.set(path, text);
    },
    writeEditsLive: (path, text) => void host.edits.set(path, text),
    replaceDocument: (oldPath: string, record: DocumentInput) => {
      const index = host.docs.findIndex((d) => d.path === oldPath);
      const tabKey = host.docs[index]?.tabKey ?? 'tab:new';
      host.docs[index] = { ...record, tabKey } as OpenDocument;
      if (host.active === oldPath) host.active = record.path;
    },
    setFingerprint: (path, fingerprint) => {
      if (fingerprint) host.fingerprints.set(path, fingerprint);
      else host.fingerprints.delete(path);
    },
    setChanged: (path, on) => {
      if (on) host.changed.add(path);
      else host.changed.delete(path);
    },
    slice: (path) => host.slices.get(path),
    setSlice: (path, change) => {
      const next = change(host.slices.get(path));
      if (next === undefined) host.slices.delete(path);
      else host.slices.set(path, next);
    },
    markSelfSaved: (path) => void host.selfSaved.push(path),
    beginWrite: (path) => () => void host.selfSaved.push(path),
    setConflict: (conflict) => void host.conflicts.push(conflict),
    activate: (path) => {
      host.active = path;
    },
    refreshRecent: vi.fn(async () => {}),
    close: (path) => {
      host.closed.push(path);
      host.docs = host.docs.filter((d) => d.path !== path);
    },
    saveFunction: (path) => host.saveFns.get(path) ?? null,
    printFunction: (path) => host.printFns.get(path) ?? null,
    menu: (path) => host.menus.get(path) ?? null,
    showError: (text) => void host.errors.push(text),
    toast: (text, kind) => void host.toasts.push({ text, kind }),
  };
  return host;
}
