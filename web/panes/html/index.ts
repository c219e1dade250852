// HTML documents in the shell: an entry file with the pages it links to, each
// saved on its own, watched on disk and asked about before the tab closes.
import { createElement } from 'react';
import { FIND_IN_PANE, PANE_EVENTS, type HtmlDocumentProps, type PaneDescriptor } from '../../shell/services';
import { loadTextEditor } from '../text-editor';
import {
  askBeforeClose,
  htmlDirty,
  packPages,
  pageChangedOnDisk,
  rereadPage,
  saveAll,
  saveShortcut,
  sliceOf,
  unpackPages,
} from './pages';
import { PagesQuestions } from './PagesQuestions';
import { usePageBufferProps } from './props';

export const htmlPane: PaneDescriptor<HtmlDocumentProps> = {
  name: 'html',
  formats: ['html'],
  load: () => import('./HtmlDocument'),
  preload: [loadTextEditor],
  useProps: function useHtmlProps(context) {
    const { doc, view, text, active, findBar, callbacks } = context;
    const pages = usePageBufferProps(context);
    return {
      entryPath: doc.path,
      view,
      text,
      onChange: callbacks.onChange,
      registerSearchProvider: callbacks.registerSearchProvider,
      findBar,
      onRequestFind: callbacks.onRequestFind,
      onOpenPath: callbacks.onOpenPath,
      active,
      ...pages,
    };
  },
  scrollsItself: true,
  // The source editor places the bar itself.
  find: () => FIND_IN_PANE,
  // The page keeps its own zoom; only its source editor follows the source size.
  zoom: () => 'editor',
  isDirty: (doc, probe) => htmlDirty(probe.edit, doc.content, probe.slice),
  saving: {
    autosave: (doc, context) => saveAll(doc.path, { silent: true }, context),
    command: saveShortcut,
  },
  close: { ask: askBeforeClose },
  onExternalChange: pageChangedOnDisk,
  reloadHeld: (doc, page, context) => rereadPage(doc.path, page, context, true),
  heldFingerprint: (slice, path) => sliceOf(slice).pages[path]?.fingerprint,
  watched: (slice) => Object.keys(sliceOf(slice).pages),
  released: (slice, entry) => Object.keys(sliceOf(slice).pages).filter((page) => page !== entry),
  recovery: { pack: packPages, unpack: unpackPages },
  events: { reload: PANE_EVENTS.htmlReload, selectAll: PANE_EVENTS.htmlSelectAll, toggleSource: PANE_EVENTS.htmlToggleSource },
  menus: true,
  Dialogs: (props) => createElement(PagesQuestions, props),
};
