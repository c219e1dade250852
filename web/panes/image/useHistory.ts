// The edit record with its undo and redo stacks, as the pane holds it: every
// step goes through `commit`, and a step that changed the record tells the
// workspace (the document is unsaved now).
import { useCallback, useMemo, useRef, useState } from 'react';
import { commit, EMPTY_HISTORY, redo, resetEdits, sameEdits, undo, type Edits, type History } from './edits';

export interface EditHistory {
  history: History;
  /** One undoable step; answers whether the record changed. */
  edit(change: (edits: Edits) => Edits): boolean;
  undo(): boolean;
  redo(): boolean;
  /** Back to the initial record (an edited record can be undone to). */
  reset(): boolean;
  /** A new picture: no record, nothing to undo; the document is not told. */
  clear(): void;
}

export function useHistory(onChange: () => void): EditHistory {
  const [history, setHistory] = useState<History>(EMPTY_HISTORY);
  const latest = useRef(history);
  const changed = useRef(onChange);
  changed.current = onChange;

  const apply = useCallback((step: (history: History) => History): boolean => {
    const before = latest.current;
    const after = step(before);
    if (after === before || (sameEdits(after.current, before.current) && after.undo === before.undo)) return false;
    latest.current = after;
    setHistory(after);
    changed.current();
    return true;
  }, []);

  const actions = useMemo(
    () => ({
      edit: (change: (edits: Edits) => Edits) => apply((h) => commit(h, change(h.current))),
      undo: () => apply(undo),
      redo: () => apply(redo),
      reset: () => apply(resetEdits),
      clear: () => {
        latest.current = EMPTY_HISTORY;
        setHistory(EMPTY_HISTORY);
      },
    }),
    [apply],
  );
  return { history, ...actions };
}
