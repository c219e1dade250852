// Which untitled drafts were open, in which order, and which was active: kept
// in local storage next to each draft's text, so drafts come back after a
// restart even without the backend.
import { isUntitled } from '../bridge';
import { STORAGE_KEYS, storageGet, storageRemove, storageSet } from '../settings/storage';

const DRAFT_PATH = /^untitled:(\d+)$/;
const DRAFT_PREFIX = 'tl.draft.';
const UNTITLED_PREFIX = 'tl.draft.untitled:';

/** The number of a draft path, or null for any other path. */
export function draftNumber(path: string): number | null {
  const match = DRAFT_PATH.exec(path);
  return match ? Number(match[1]) : null;
}

export interface DraftSession {
  /** Draft paths in tab order, without duplicates. */
  open: string[];
  active: string | null;
}

export function readDraftSession(): DraftSession {
  let open: string[] = [];
  try {
    const value: unknown = JSON.parse(storageGet(STORAGE_KEYS.sessionOpen) ?? '[]');
    if (Array.isArray(value)) {
      open = [...new Set(value.filter((item): item is string => typeof item === 'string' && draftNumber(item) !== null))];
    }
  } catch {
    // Unreadable storage counts as no drafts.
  }
  return { open, active: storageGet(STORAGE_KEYS.sessionActive) };
}

/** Stores the open drafts of `paths` (every open path, in tab order) and the active one when it is a draft. */
export function writeDraftSession(paths: readonly string[], activePath: string | null): void {
  storageSet(STORAGE_KEYS.sessionOpen, JSON.stringify(paths.filter((path) => isUntitled(path))));
  if (activePath !== null && isUntitled(activePath)) storageSet(STORAGE_KEYS.sessionActive, activePath);
  else storageRemove(STORAGE_KEYS.sessionActive);
}

/**
 * Removes draft keys of anything but untitled drafts (left by older builds).
 * Walks from the last key to the first, since removing shifts the indexes.
 */
export function purgeStaleDraftKeys(storage: Storage = window.localStorage): void {
  try {
    for (let i = storage.length - 1; i >= 0; i -= 1) {
      const key = storage.key(i);
      if (key !== null && key.startsWith(DRAFT_PREFIX) && !key.startsWith(UNTITLED_PREFIX)) storage.removeItem(key);
    }
  } catch {
    // A store that cannot be walked keeps its keys.
  }
}

/** The untitled counter after drafts come back: above every restored number, so none is reused. */
export function counterAfter(current: number, paths: readonly string[]): number {
  return paths.reduce((next, path) => Math.max(next, (draftNumber(path) ?? 0) + 1), current);
}
