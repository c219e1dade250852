// Writes the session whenever the tab list, the active tab or the restore setting changes.
import { useEffect } from 'react';
import type { SessionWriter } from './sessionWriter';

export function useSessionPersistence(writer: SessionWriter, paths: readonly string[], activePath: string | null, restoreSession: boolean): void {
  // The joined list stands for the tab list, so a new array with the same tabs writes nothing.
  const key = paths.join('\n');
  useEffect(() => {
    writer.write({ paths: key === '' ? [] : key.split('\n'), activePath, restoreSession });
  }, [writer, key, activePath, restoreSession]);
}
