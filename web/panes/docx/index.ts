// The Word document pane's place in the shell: the pane edits the document,
// serialises it for saving and printing, and lends the menus its operations.
import { useMemo } from 'react';
import { FIND_IN_PANE, type DocxPaneProps, type PaneDescriptor } from '../../shell/services';
import { blankDocxBase64 } from './blank';
import { docxAutosave, docxSave, docxSaveAs, packDocx, unpackDocx, writeDocx } from './saving';

export const docxPane: PaneDescriptor<DocxPaneProps> = {
  name: 'docx',
  formats: ['docx'],
  load: null,
  useProps: function useDocxProps({ doc, findBar, callbacks, hooks }) {
    const path = doc.path;
    const onSave = useMemo(() => (bytes: Uint8Array) => void writeDocx(path, bytes, hooks), [path, hooks]);
    return {
      url: doc.assetUrl,
      // Drafts and documents restored after an installer's restart have no stream.
      initialBase64: doc.assetUrl ? undefined : doc.content,
      onSave,
      onChange: callbacks.onChanged,
      registerSave: callbacks.registerSave,
      registerMenu: callbacks.registerMenu,
      registerSearchProvider: callbacks.registerSearchProvider,
      findBar,
    };
  },
  scrollsItself: false,
  // The pane registers its provider once the document has loaded.
  find: () => ({ ...FIND_IN_PANE, opensEarly: true }),
  zoom: () => null,
  isDirty: (_doc, probe) => probe.changed,
  saving: {
    save: docxSave,
    saveAs: (doc, context) => docxSaveAs(doc, context),
    autosave: docxAutosave,
    // The pane's menu saves what its editor holds.
    command: async (doc, { host }) => host.menu(doc.path)?.save(),
    ready: (doc, { host }) => host.menu(doc.path) !== null,
  },
  print: async (doc, { host }) => host.menu(doc.path)?.print(),
  printReady: (doc, { host }) => host.menu(doc.path) !== null,
  close: { activateFirst: true },
  recovery: { pack: packDocx, unpack: unpackDocx },
  newDraftContent: (now) => blankDocxBase64(now),
  menus: true,
};
