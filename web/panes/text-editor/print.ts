// Printing a text document. The editor draws only the lines in view, so printing the page as it
// is shown could never give the whole document: the shown editor takes the print command and
// prints its whole text through the shell's print host instead.
import type { Text } from '@codemirror/state';
import { useEffect, useLayoutEffect, useRef } from 'react';
import { errorMessage, logError, logEvent, PRINT_EVENT, PRINT_FAILED, printText, toast } from '../../shell/services';

/** What the editor prints: its text and its face; null while it is not the shown editor. */
export interface PrintSource {
  doc: Text;
  mono: boolean;
}

/** Prints the whole text, reporting a print dialog that did not open as the print command does. */
export async function printWholeText({ doc, mono }: PrintSource): Promise<void> {
  const kind = mono ? 'text:mono' : 'text';
  logEvent('print:requested', kind);
  let detail = kind;
  let opened = false;
  try {
    opened = await printText(doc.toString(), { mono });
  } catch (err) {
    detail = `${kind}: ${errorMessage(err)}`;
  }
  if (!opened) {
    logError('print:failed', detail);
    toast(PRINT_FAILED, 'error');
  }
}

/**
 * Takes the print command while `source()` answers (the editor is the one shown; hidden tabs stay
 * mounted and leave the command to the shown one).
 */
export function usePrintWholeText(source: () => PrintSource | null): void {
  const latest = useRef(source);
  useLayoutEffect(() => {
    latest.current = source;
  });
  useEffect(() => {
    const onPrint = (event: Event) => {
      const current = latest.current();
      if (!current) return;
      event.preventDefault();
      void printWholeText(current);
    };
    window.addEventListener(PRINT_EVENT, onPrint);
    return () => window.removeEventListener(PRINT_EVENT, onPrint);
  }, []);
}
