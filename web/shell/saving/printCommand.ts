// The print command (Ctrl+P, File > Print, the palette): the document's pane
// prints it its own way, or the page is printed as it is.
import { printCurrentWebview } from '../bridge';
import { logError, logEvent } from '../diagnostics';
import type { PaneHooksContext } from '../workspace/descriptor';
import { paneFor } from '../workspace/registry';
import type { OpenDocument } from '../workspace/types';
import { PRINT_EVENT, PRINT_FAILED } from './print';

export async function onPrint(doc: OpenDocument, context: PaneHooksContext): Promise<void> {
  const own = paneFor(doc.format).print;
  if (own) {
    await own(doc, context);
    return;
  }
  // A pane that prints its own rendering cancels the event.
  if (!window.dispatchEvent(new Event(PRINT_EVENT, { cancelable: true }))) return;
  logEvent('print:requested', doc.format);
  if (!(await printCurrentWebview())) {
    logError('print:failed', doc.format);
    context.host.toast(PRINT_FAILED, 'error');
  }
}

