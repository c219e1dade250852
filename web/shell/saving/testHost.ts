// An in-memory workspace for the saving tests: records, edits, dirty flags and
// everything the saver reports.
import { vi } from 'vitest';
import { isDirty, titleFor } from '../workspace/rules';
import type { DocxSerialise, ImageSerialise } from '../workspace/paneProps';
import type { DocumentInput, Fingerprint, OpenDocument } from '../workspace/types';
import type { SaveHost, ToastKind } from './host';

export interface TestHost extends SaveHost {
  docs: OpenDocument[];
  edits: Map<string, string>;
  active: string | null;
  docxDirty: Set<string>;
  imageDirty: Set<string>;
  fingerprints: Map<string, Fingerprint>;
  toasts: { text: string; kind?: ToastKind }[];
  errors: string[];
  selfSaved: string[];
  closed: string[];
  docxFns: Map<string, DocxSerialise>;
  imageFns: Map<string, ImageSerialise>;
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
    docxDirty: new Set(),
    imageDirty: new Set(),
    fingerprints: new Map(),
    toasts: [],
    errors: [],
    selfSaved: [],
    closed: [],
    docxFns: new Map(),
    imageFns: new Map(),
    getDocument: (path) => host.docs.find((d) => d.path === path),
    openDocuments: () => host.docs,
    activePath: () => host.active,
    isDirty: (d) => isDirty(d, { docxDirty: host.docxDirty, imageDirty: host.imageDirty, htmlPages: {} }, (p) => host.edits.get(p)),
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
    setBinaryDirty: (path, kind, dirty) => {
      const set = kind === 'docx' ? host.docxDirty : host.imageDirty;
      if (dirty) set.add(path);
      else set.delete(path);
    },
    markSelfSaved: (path) => void host.selfSaved.push(path),
    activate: (path) => {
      host.active = path;
    },
    refreshRecent: vi.fn(async () => {}),
    close: (path) => {
      host.closed.push(path);
      host.docs = host.docs.filter((d) => d.path !== path);
    },
    docxSaveFunction: (path) => host.docxFns.get(path) ?? null,
    imageSaveFunction: (path) => host.imageFns.get(path) ?? null,
    showError: (text) => void host.errors.push(text),
    toast: (text, kind) => void host.toasts.push({ text, kind }),
  };
  return host;
}
