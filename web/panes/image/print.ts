// Printing a picture: the shell's print command is taken over while the pane
// is in front, and the edited picture goes on paper as an exported PNG.
import { useEffect, useRef } from 'react';
import { bytesToBase64, errorMessage, logError, PRINT_EVENT, PRINT_FAILED, printImageUrl, toast } from '../../shell/services';
import type { Edits } from './edits';
import { exportImage } from './render';

export async function printPicture(source: string, edits: Edits): Promise<void> {
  try {
    const { buffer, mime } = await exportImage(source, edits, 'png');
    if (!(await printImageUrl(`data:${mime};base64,${bytesToBase64(buffer)}`))) throw new Error('the print dialog did not open');
  } catch (err) {
    logError('print:failed', errorMessage(err));
    toast(PRINT_FAILED, 'error');
  }
}

/** While `active` and there is a picture to export, the print command prints it with its edits. */
export function usePrint(active: boolean, source: string | null, edits: Edits): void {
  const latest = useRef(edits);
  latest.current = edits;
  useEffect(() => {
    if (!active || source === null) return;
    const onPrint = (event: Event) => {
      event.preventDefault();
      void printPicture(source, latest.current);
    };
    window.addEventListener(PRINT_EVENT, onPrint);
    return () => window.removeEventListener(PRINT_EVENT, onPrint);
  }, [active, source]);
}
