// Local copies of unsaved text, so typing survives a crash or a restart: an
// untitled draft keeps its text, a file keeps `{base, text}` (the text as read
// and the edited text). Each key is written once typing pauses; a flush writes
// what is pending at once.
import { isUntitled } from '../bridge';
import { draftKey, fileDraftKey, storageGet, storageRemove, storageSet } from '../settings/storage';

export const DRAFT_WRITE_DELAY_MS = 400;

export interface FileDraft {
  base: string;
  text: string;
}

/** The stored file draft of a path, or null when there is none or it cannot be read. */
export function readFileDraft(path: string): FileDraft | null {
  const stored = storageGet(fileDraftKey(path));
  if (stored === null) return null;
  try {
    const value: unknown = JSON.parse(stored);
    if (typeof value !== 'object' || value === null) return null;
    const { base, text } = value as Partial<FileDraft>;
    return typeof base === 'string' && typeof text === 'string' ? { base, text } : null;
  } catch {
    return null;
  }
}

/** The stored text of an untitled draft, or null. */
export function readDraftText(path: string): string | null {
  return storageGet(draftKey(path));
}

/** The key that holds a document's local copy. */
export function localDraftKey(path: string): string {
  return isUntitled(path) ? draftKey(path) : fileDraftKey(path);
}

export class DraftStore {
  private pending = new Map<string, { timer: ReturnType<typeof setTimeout>; value: string }>();

  constructor(private readonly delayMs = DRAFT_WRITE_DELAY_MS) {}

  /**
   * Follows an edit: the copy goes away when the text is back to `base`
   * (for a draft, empty), otherwise it is written once typing pauses.
   */
  record(path: string, base: string, text: string): void {
    const key = localDraftKey(path);
    if (text === base) {
      this.drop(key);
      return;
    }
    const value = isUntitled(path) ? text : JSON.stringify({ base, text } satisfies FileDraft);
    this.cancel(key);
    const timer = setTimeout(() => {
      this.pending.delete(key);
      storageSet(key, value);
    }, this.delayMs);
    this.pending.set(key, { timer, value });
  }

  /** Writes the pending copies of one document now. */
  flush(path: string): void {
    this.flushKey(draftKey(path));
    this.flushKey(fileDraftKey(path));
  }

  flushAll(): void {
    for (const key of [...this.pending.keys()]) this.flushKey(key);
  }

  /** Deletes both copies of a path, pending or stored (after a save, a close, a move). */
  forget(path: string): void {
    this.drop(draftKey(path));
    this.drop(fileDraftKey(path));
  }

  /** True while a write for the path waits for its timer. */
  isPending(path: string): boolean {
    return this.pending.has(draftKey(path)) || this.pending.has(fileDraftKey(path));
  }

  dispose(): void {
    for (const { timer } of this.pending.values()) clearTimeout(timer);
    this.pending.clear();
  }

  private flushKey(key: string): void {
    const entry = this.pending.get(key);
    if (!entry) return;
    clearTimeout(entry.timer);
    this.pending.delete(key);
    storageSet(key, entry.value);
  }

  private cancel(key: string): void {
    const entry = this.pending.get(key);
    if (!entry) return;
    clearTimeout(entry.timer);
    this.pending.delete(key);
  }

  private drop(key: string): void {
    this.cancel(key);
    storageRemove(key);
  }
}

/**
 * Writes every pending copy when the page goes away or is hidden, the last
 * moments the webview still runs scripts. Returns the uninstaller.
 */
export function installDraftFlush(store: DraftStore, target: Window = window): () => void {
  const onUnload = () => store.flushAll();
  const onVisibility = () => {
    if (target.document.visibilityState === 'hidden') store.flushAll();
  };
  target.addEventListener('beforeunload', onUnload);
  target.document.addEventListener('visibilitychange', onVisibility);
  return () => {
    target.removeEventListener('beforeunload', onUnload);
    target.document.removeEventListener('visibilitychange', onVisibility);
  };
}
