// Live web tabs in the shell: nothing to save or print, no document menus;
// reloading reloads the page in its frame.
import { NO_FIND, PANE_EVENTS, type LivePreviewPaneProps, type PaneDescriptor } from '../../shell/services';

export const PRINT_WEB_UNSUPPORTED = "Printing web tabs isn't supported yet";

export const webPane: PaneDescriptor<LivePreviewPaneProps> = {
  name: 'web',
  formats: ['web'],
  load: () => import('./LivePreviewPane'),
  useProps: ({ doc, active }) => ({ doc, active }),
  scrollsItself: true,
  find: () => NO_FIND,
  zoom: () => null,
  isDirty: () => false,
  saving: { save: async () => null, saveAs: async () => null },
  print: async (_doc, { host }) => host.toast(PRINT_WEB_UNSUPPORTED, 'info'),
  events: { reload: PANE_EVENTS.webReload },
  menus: false,
};
