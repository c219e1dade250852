// Every local-storage key the front end uses, and access that never throws:
// a full or disabled store must not break the UI, it only loses what it kept.
import { SETTINGS_KEY } from './record';

/** The webview's local-storage keys. All values are text. */
export const STORAGE_KEYS = {
  /** The settings record as JSON (also kept by the backend under the same key). */
  settings: SETTINGS_KEY,
  /** Body `ink` colour of the last applied theme, read by the boot script before first paint. */
  lastInk: 'tl.lastInk',
  /** Sidebar width in px. */
  sidebarWidth: 'tl.sidebar.width',
  /** "1" when the sidebar is expanded, "0" when collapsed. */
  sidebarPinned: 'tl.sidebar.pinned',
  /** JSON array of up to 8 recently opened web addresses. */
  recentUrls: 'tessel:recent-urls',
  /** JSON array of the draft paths open in the last session. */
  sessionOpen: 'tl.session.open',
  /** The active draft path of the last session. */
  sessionActive: 'tl.session.active',
  /** JSON array of diagnostic ring entries. */
  diagnostics: 'tl.diagnostics',
  /** Older name of the diagnostic ring, read when the current one is missing and removed on every write. */
  legacyDiagnostics: 'tl.telemetry',
  /** JSON `{checkedAt, state, tier, version}` of the last update check. */
  updateCheck: 'tl.updateCheck.v1',
  /** PDF side-panel state. */
  pdfPanel: 'tl.pdf.panel',
} as const;

/** Key of the text of an untitled draft; `path` is the draft's `untitled:<n>` path. */
export function draftKey(path: string): string {
  return `tl.draft.${path}`;
}

/** Key of the unsaved edits of a file-backed document, JSON `{base, text}`. */
export function fileDraftKey(path: string): string {
  return `tl.filedraft.${path}`;
}

/** The stored text, or null when missing or when storage cannot be read. */
export function storageGet(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

/** Stores `value`; failures (quota, disabled storage) are ignored. */
export function storageSet(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // Losing the local copy is acceptable; the caller keeps working.
  }
}

/** Removes `key`; failures are ignored. */
export function storageRemove(key: string): void {
  try {
    window.localStorage.removeItem(key);
  } catch {
    // Nothing to do: the value simply stays.
  }
}
