// Printing a page as a whole rather than the frame's visible box: its markup
// goes into the app's print host. The markup comes from the page, so it is
// sanitised first — nothing of it may run in the app's own document.
import DOMPurify from 'dompurify';
import { logError, PRINT_FAILED, printHtmlIsolated, toast } from '../../shell/services';

/** The page's markup with everything that runs, loads frames or submits taken out. */
export function printableMarkup(html: string): string {
  return DOMPurify.sanitize(html, {
    FORBID_TAGS: ['script', 'iframe', 'object', 'embed', 'form', 'link', 'meta', 'base', 'frame', 'frameset'],
    FORCE_BODY: true,
  });
}

/** A print that did not start: logged (with the pane it came from) and told. */
export function printFailed(pane = 'html'): void {
  logError('print:failed', pane);
  toast(PRINT_FAILED, 'error');
}

/** Prints the page's markup. */
export async function printPage(html: string, pane = 'html'): Promise<void> {
  let started = false;
  try {
    started = await printHtmlIsolated(printableMarkup(html));
  } catch {
    started = false;
  }
  if (!started) printFailed(pane);
}
