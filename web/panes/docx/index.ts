// The Word document pane's place in the shell: the pane edits the document,
// serialises it for saving and printing, and lends the menus its operations.
// A write over the file that would lose parts of it asks first.
import { createElement, useMemo } from 'react';
import { FIND_IN_PANE, isUntitled, type PaneDescriptor } from '../../shell/services';
import { blankDocxBase64 } from './blank';
import { registerLossCheck, type LossCheck } from './guard';
import { LossQuestions } from './LossQuestions';
import type { WordPaneProps } from './props';
import { readOnDisk } from './source';
import { docxAutosave, docxSave, docxSaveAs, packDocx, unpackDocx, writeDocx } from './saving';

export const docxPane: PaneDescriptor<WordPaneProps> = {
  name: 'docx',
  formats: ['docx'],
  load: () => import('./DocxPane'),
  useProps: function useDocxProps({ doc, active, findBar, callbacks, hooks }) {
    const path = doc.path;
    const restored = !doc.assetUrl && !isUntitled(path);
    const bound = useMemo(
      () => ({
        onSave: (bytes: Uint8Array) => void writeDocx(path, bytes, hooks),
        registerLossCheck: (check: LossCheck | null) => registerLossCheck(path, check),
        onDisk: restored ? () => readOnDisk(path) : undefined,
      }),
      [path, hooks, restored],
    );
    return {
      url: doc.assetUrl,
      // Drafts and documents restored after an installer's restart have no stream.
      initialBase64: doc.assetUrl ? undefined : doc.content,
      ...bound,
      onChange: callbacks.onChanged,
      registerSave: callbacks.registerSave,
      registerMenu: callbacks.registerMenu,
      registerSearchProvider: callbacks.registerSearchProvider,
      findBar,
      active,
    };
  },
  // The editor scrolls its pages itself, under its toolbar.
  scrollsItself: true,
  // The pane registers its provider once the document has loaded.
  find: () => ({ ...FIND_IN_PANE, opensEarly: true }),
  // Ctrl+wheel zooms the pages, which the pane handles itself.
  zoom: () => null,
  isDirty: (_doc, probe) => probe.changed,
  saving: {
    save: docxSave,
    saveAs: (doc, context) => docxSaveAs(doc, context),
    autosave: docxAutosave,
    // Saving needs the pane's editor, which registers once the document shows.
    ready: (doc, { host }) => host.menu(doc.path) !== null,
  },
  print: async (doc, { host }) => host.menu(doc.path)?.print(),
  printReady: (doc, { host }) => host.menu(doc.path) !== null,
  close: { activateFirst: true },
  recovery: { pack: packDocx, unpack: unpackDocx },
  newDraftContent: (now) => blankDocxBase64(now),
  menus: true,
  Dialogs: (props) => createElement(LossQuestions, props),
};
