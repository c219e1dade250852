// The live edited text of every text document, kept outside React state so that
// typing re-renders only the components that subscribed to that document.
import { useCallback, useSyncExternalStore } from 'react';

export const LIVE_EDIT_DELAY_MS = 90;

export type EditMap = ReadonlyMap<string, string>;
type Listener = () => void;

export class EditStore {
  private edits = new Map<string, string>();
  private listeners = new Map<string, Set<Listener>>();
  private anyListeners = new Set<Listener>();
  private pending = new Map<string, ReturnType<typeof setTimeout>>();

  /** The current edit of a path; undefined when the document shows its clean content. */
  getEditSnapshot = (path: string): string | undefined => this.edits.get(path);

  has(path: string): boolean {
    return this.edits.has(path);
  }

  /** A copy of every edit. */
  all(): Map<string, string> {
    return new Map(this.edits);
  }

  /** Stores the text at once; subscribers hear of it after typing pauses for 90 ms. */
  writeEditsLive = (path: string, text: string): void => {
    this.edits.set(path, text);
    const timer = this.pending.get(path);
    if (timer !== undefined) clearTimeout(timer);
    this.pending.set(
      path,
      setTimeout(() => {
        this.pending.delete(path);
        this.notify(path);
      }, LIVE_EDIT_DELAY_MS),
    );
  };

  /** Replaces the whole map; every path whose text changed is notified at once. */
  writeEdits = (update: EditMap | ((current: EditMap) => EditMap)): void => {
    const next = new Map(typeof update === 'function' ? update(this.edits) : update);
    const changed = new Set<string>();
    for (const [path, text] of next) if (this.edits.get(path) !== text || !this.edits.has(path)) changed.add(path);
    for (const path of this.edits.keys()) if (!next.has(path)) changed.add(path);
    this.edits = next;
    for (const path of changed) {
      const timer = this.pending.get(path);
      if (timer !== undefined) clearTimeout(timer);
      this.pending.delete(path);
      this.notify(path);
    }
  };

  /** Sets (or with undefined, drops) one path's edit and notifies at once. */
  setEdit(path: string, text: string | undefined): void {
    this.writeEdits((current) => {
      const next = new Map(current);
      if (text === undefined) next.delete(path);
      else next.set(path, text);
      return next;
    });
  }

  /** Moves an edit to a new path (Save As, sibling replacement). */
  moveEdit(from: string, to: string): void {
    this.writeEdits((current) => {
      const next = new Map(current);
      const text = next.get(from);
      next.delete(from);
      if (text !== undefined) next.set(to, text);
      return next;
    });
  }

  subscribeEdits = (path: string, listener: Listener): (() => void) => {
    const set = this.listeners.get(path) ?? new Set();
    set.add(listener);
    this.listeners.set(path, set);
    return () => {
      set.delete(listener);
      if (set.size === 0) this.listeners.delete(path);
    };
  };

  /** Hears of every notified change (dirty marks that span all documents). */
  subscribeAll(listener: Listener): () => void {
    this.anyListeners.add(listener);
    return () => this.anyListeners.delete(listener);
  }

  /** Delivers pending live writes now. */
  flush(): void {
    for (const [path, timer] of [...this.pending]) {
      clearTimeout(timer);
      this.pending.delete(path);
      this.notify(path);
    }
  }

  dispose(): void {
    for (const timer of this.pending.values()) clearTimeout(timer);
    this.pending.clear();
  }

  private notify(path: string): void {
    for (const listener of [...(this.listeners.get(path) ?? [])]) listener();
    for (const listener of [...this.anyListeners]) listener();
  }
}

/** The live text of a path as last notified; undefined without an edit. */
export function useLiveEdit(store: EditStore, path: string): string | undefined {
  const subscribe = useCallback((listener: () => void) => store.subscribeEdits(path, listener), [store, path]);
  return useSyncExternalStore(subscribe, () => store.getEditSnapshot(path));
}
