// The PDF viewer's place in the shell: documents are read, never saved; the
// viewer keeps its own position as view state and prints through its own function.
import { errorMessage, FIND_IN_PANE, logError, PRINT_FAILED, type PaneDescriptor, type PdfViewerProps } from '../../shell/services';

export const pdfPane: PaneDescriptor<PdfViewerProps> = {
  name: 'pdf',
  formats: ['pdf'],
  load: null,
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
      if (fn) opened = await fn();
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
