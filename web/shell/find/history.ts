// The queries the user confirmed with Enter: page-wide, in memory only.
import { pushHistory } from './matching';

type Listener = () => void;

let entries: readonly string[] = [];
const listeners = new Set<Listener>();

export const findHistory = {
  get: (): readonly string[] => entries,
  record(query: string): void {
    if (query === '') return;
    const next = pushHistory(entries, query);
    if (next.length === entries.length && next.every((entry, i) => entry === entries[i])) return;
    entries = next;
    for (const listener of listeners) listener();
  },
  subscribe(listener: Listener): () => void {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
  /** Forgets every query (a reload does the same). */
  reset(): void {
    entries = [];
    for (const listener of listeners) listener();
  },
};
