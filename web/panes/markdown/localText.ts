// The text a split pane shows, kept in step with the workspace: it starts as the live edit
// snapshot (or the document's text), follows the workspace's text and edit snapshots, and reports
// the pane's own edits whole — without letting their late echoes undo what was typed since.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { SplitPaneProps } from '../../shell/services';
import { Echoes } from './echoes';

export type LocalTextProps = Pick<SplitPaneProps, 'text' | 'documentPath' | 'subscribeEdits' | 'getEditSnapshot' | 'onChange'>;

export function useLocalText({ text, documentPath, subscribeEdits, getEditSnapshot, onChange }: LocalTextProps) {
  const report = useRef(onChange);
  useLayoutEffect(() => {
    report.current = onChange;
  });

  const [localText, setLocalTextState] = useState(() => getEditSnapshot(documentPath) ?? text);
  const local = useRef(localText);
  const echoes = useRef(new Echoes()).current;
  const setLocalText = useCallback((next: string) => {
    local.current = next;
    setLocalTextState(next);
  }, []);

  /** A text from the workspace: taken unless it is the late echo of an edit made here. */
  const fromWorkspace = useCallback(
    (next: string | undefined) => {
      if (next === undefined || echoes.take(next) || next === local.current) return;
      echoes.clear();
      setLocalText(next);
    },
    [echoes, setLocalText],
  );
  // The text from the workspace counts when it changes, not as the pane starts.
  const lastText = useRef(text);
  useEffect(() => {
    if (text === lastText.current) return;
    lastText.current = text;
    fromWorkspace(text);
  }, [text, fromWorkspace]);
  useEffect(() => subscribeEdits(documentPath, () => fromWorkspace(getEditSnapshot(documentPath))), [subscribeEdits, getEditSnapshot, documentPath, fromWorkspace]);

  /** An edit made in the pane. */
  const onEdit = useCallback(
    (next: string) => {
      if (next === local.current) return;
      setLocalText(next);
      echoes.remember(next);
      report.current(next);
    },
    [echoes, setLocalText],
  );

  return { localText, local, onEdit };
}
