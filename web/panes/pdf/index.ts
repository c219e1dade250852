// The PDF viewer's place in the shell: documents are read, never saved; the
// viewer keeps its own position as view state and prints through its own
// function. Without one (the pane not shown yet), the file prints from its
// stream URL as page images.
import { errorMessage, FIND_IN_PANE, logError, PRINT_FAILED, printPdfUrl, type PaneDescriptor, type PdfLoader, type PdfViewerProps } from '../../shell/services';
import { warmDocument } from './warm';

/** Prints the file behind a stream URL as page images; false without a URL. */
async function printFromUrl(url: string | undefined): Promise<boolean> {
  if (!url) return false;
  const { printLoader } = await import('./pdfjs');
  return printPdfUrl(url, printLoader as unknown as PdfLoader);
}

export const pdfPane: PaneDescriptor<PdfViewerProps> = {
  name: 'pdf',
  formats: ['pdf'],
  load: () => import('./PdfViewer'),
  warm: warmDocument,
  useProps: ({ doc, active, findBar, viewMeta, callbacks }) => ({
    url: doc.assetUrl,
    active,
    initialView: viewMeta,
    onViewState: callbacks.onViewState,
    registerPrint: callbacks.registerPrint,
    registerSearchProvider: callbacks.registerSearchProvider,
    findBar,
  }),
  scrollsItself: true,
  find: () => FIND_IN_PANE,
  zoom: () => null,
  isDirty: () => false,
  saving: { save: async () => null, saveAs: async () => null },
  print: async (doc, { host }) => {
    let opened = false;
    let detail = 'pdf';
    try {
      const fn = host.printFunction(doc.path);
      opened = fn ? await fn() : await printFromUrl(doc.assetUrl);
    } catch (err) {
      detail = `pdf: ${errorMessage(err)}`;
    }
    if (!opened) {
      logError('print:failed', detail);
      host.toast(PRINT_FAILED, 'error');
    }
  },
  menus: true,
};
