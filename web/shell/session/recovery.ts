// Unsaved work across an installer restart: every edited document is packed
// into a snapshot the backend keeps, and unpacked after the restart.
import {
  clearSetupRecovery,
  errorMessage,
  listen,
  loadSetupRecovery,
  saveSetupRecovery,
} from '../bridge';
import type { PaneHooksContext } from '../workspace/descriptor';
import { paneFor } from '../workspace/registry';
import type { DocumentFormat, DocumentInput, OpenDocument, ViewMode } from '../workspace/types';

export type RecoveredRecord = Omit<OpenDocument, 'assetUrl' | 'tabKey'>;

/**
 * One document of the snapshot: its record and view, its edited text, and what its pane packs
 * (a Word document's or image's bytes as `binary`, an HTML site's `htmlPages`).
 */
export interface SnapshotEntry {
  document: RecoveredRecord;
  view: ViewMode;
  editedText?: string;
  [packed: string]: unknown;
}

export interface SetupRecoverySnapshot {
  version: 1;
  activePath: string | null;
  documents: SnapshotEntry[];
}

export const preserveFailedMessage = (name: string): string => `Could not preserve ${name}.`;
export const recoveryMissingMessage = (name: string): string => `Recovery data is missing for ${name}.`;
export const prepareFailedMessage = (message: string): string => `Setup could not preserve unsaved changes: ${message}`;
export const restoreFailedMessage = (message: string): string => `Setup recovery could not be restored: ${message}`;

export interface RecoverySourceHost {
  openDocuments(): readonly OpenDocument[];
  activePath(): string | null;
  isDirty(doc: OpenDocument): boolean;
  getEdit(path: string): string | undefined;
  viewOf(path: string): ViewMode | undefined;
  /** What the panes' packing acts through. */
  hooks: PaneHooksContext;
}

/** Packs every document with unsaved changes, in tab order; fails when one cannot be packed. */
export async function buildSnapshot(host: RecoverySourceHost): Promise<SetupRecoverySnapshot> {
  const documents: SnapshotEntry[] = [];
  for (const doc of host.openDocuments()) {
    if (!host.isDirty(doc)) continue;
    const { assetUrl: _asset, tabKey: _tab, ...record } = doc;
    const entry: SnapshotEntry = { document: record, view: host.viewOf(doc.path) ?? 'preview' };
    const recovery = paneFor(doc.format).recovery;
    if (recovery) {
      const packed = await recovery.pack(doc, host.hooks);
      if (!packed) throw new Error(preserveFailedMessage(doc.displayName));
      Object.assign(entry, packed);
    } else {
      entry.editedText = host.getEdit(doc.path) ?? doc.content;
    }
    documents.push(entry);
  }
  const active = host.activePath();
  return { version: 1, activePath: active, documents };
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The snapshot a stored text holds, or null when it is not one. */
export function parseSnapshot(text: string | null): SetupRecoverySnapshot | null {
  if (text === null) return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isObject(value) || value.version !== 1 || !Array.isArray(value.documents)) return null;
  return {
    version: 1,
    activePath: typeof value.activePath === 'string' ? value.activePath : null,
    documents: value.documents as SnapshotEntry[],
  };
}

export interface RecoveredDocument {
  record: DocumentInput;
  view: ViewMode;
  editedText?: string;
  /** The pane's state of the document (an HTML site's pages). */
  slice?: unknown;
  /** The content is unsaved work of the pane's own (a Word document, an image), so it comes back unsaved. */
  changed?: boolean;
}

/** What a snapshot entry stands for; a document whose pane packed its own data needs that data back. */
export function rebuildEntry(entry: SnapshotEntry): RecoveredDocument {
  const doc = isObject(entry) && isObject(entry.document) ? entry.document : null;
  if (!doc || typeof doc.path !== 'string' || typeof doc.format !== 'string') throw new Error('Recovery data is malformed.');
  const name = typeof doc.displayName === 'string' ? doc.displayName : doc.path;
  const record: DocumentInput = { ...doc, displayName: name, content: typeof doc.content === 'string' ? doc.content : '' };
  const recovered: RecoveredDocument = { record, view: entry.view ?? 'preview' };
  if (typeof entry.editedText === 'string') recovered.editedText = entry.editedText;
  const recovery = paneFor(doc.format as DocumentFormat).recovery;
  if (recovery) {
    const unpacked = recovery.unpack(entry, record.content);
    if (!unpacked) throw new Error(recoveryMissingMessage(name));
    record.content = unpacked.content;
    if (unpacked.slice !== undefined) recovered.slice = unpacked.slice;
    if (unpacked.changed) recovered.changed = true;
  }
  return recovered;
}

export function rebuildSnapshot(snapshot: SetupRecoverySnapshot): RecoveredDocument[] {
  return snapshot.documents.map(rebuildEntry);
}

/** Which recovered path comes to the front. */
export function recoveredActivePath(snapshot: SetupRecoverySnapshot, restored: readonly string[], somethingActive: boolean): string | null {
  if (snapshot.activePath !== null && restored.includes(snapshot.activePath)) return snapshot.activePath;
  if (!somethingActive) return restored[0] ?? null;
  return null;
}

export interface RecoveryTargetHost {
  /**
   * Inserts a recovered document: in place of an open record with the same
   * path (keeping its tab key) or appended; applies its edit, pane state,
   * view and changed mark, and stores its fingerprint.
   */
  insertRecovered(doc: RecoveredDocument): void;
  activePath(): string | null;
  showError(text: string): void;
}

/** Unpacks a stored snapshot; answers the path to activate. A failure keeps the snapshot. */
export async function restoreSetupRecovery(host: RecoveryTargetHost): Promise<string | null> {
  try {
    const snapshot = parseSnapshot(await loadSetupRecovery());
    if (!snapshot) return null;
    const docs = rebuildSnapshot(snapshot);
    const somethingActive = host.activePath() !== null;
    for (const doc of docs) host.insertRecovered(doc);
    const path = recoveredActivePath(snapshot, docs.map((doc) => doc.record.path), somethingActive);
    await clearSetupRecovery();
    return path;
  } catch (err) {
    host.showError(restoreFailedMessage(errorMessage(err)));
    return null;
  }
}

export interface PreparationHost extends RecoverySourceHost {
  showError(text: string): void;
  /** Lets the installer continue by destroying the window. */
  destroyWindow(): Promise<void>;
}

/** The handler of "prepare-setup": runs once per page; a failure allows another attempt. */
export function createSetupPreparation(host: PreparationHost): () => Promise<boolean> {
  let started = false;
  return async () => {
    if (started) return false;
    started = true;
    try {
      const snapshot = await buildSnapshot(host);
      await saveSetupRecovery(JSON.stringify(snapshot));
      await host.destroyWindow();
      return true;
    } catch (err) {
      started = false;
      host.showError(prepareFailedMessage(errorMessage(err)));
      return false;
    }
  };
}

/** Subscribes to the backend's "prepare-setup" and "restore-setup"; answers the unsubscriber. */
export async function listenSetupEvents(handlers: { prepare(): void; restore(): void }): Promise<() => void> {
  const stops = await Promise.all([listen('prepare-setup', () => handlers.prepare()), listen('restore-setup', () => handlers.restore())]);
  return () => stops.forEach((stop) => stop());
}
