// A recording host and a context builder for the command tests.
import { vi } from 'vitest';
import type { ActiveDocument, CommandContext, CommandHost, DocxMenuApi } from './commands';
import type { DocumentFormat } from '../bridge';
import { traitsOf } from '../formats';
import { paneFor } from '../workspace/registry';

export function fakeHost() {
  return {
    activate: vi.fn(),
    newDraft: vi.fn(),
    openDialog: vi.fn(),
    openUrlDialog: vi.fn(),
    openFromClipboard: vi.fn(),
    openRecent: vi.fn(),
    reopenClosed: vi.fn(),
    requestClose: vi.fn(),
    reload: vi.fn(),
    save: vi.fn(),
    saveAs: vi.fn(),
    print: vi.fn(),
    copyContents: vi.fn(),
    copyRenderedMarkdown: vi.fn(),
    duplicateAsDraft: vi.fn(),
    exportHtml: vi.fn(),
    exportText: vi.fn(),
    setView: vi.fn(),
    openFind: vi.fn(),
    updateSettings: vi.fn(),
    openSettings: vi.fn(),
    togglePalette: vi.fn(),
    openShortcutsHelp: vi.fn(),
    toggleDistractionFree: vi.fn(),
  } satisfies CommandHost;
}

export type FakeHost = ReturnType<typeof fakeHost>;

/**
 * The active document as the workspace describes it for each format, from the format table and
 * the pane registry; `ready` stands for a pane that has registered what saving and printing need
 * (a Word document's menu, an image's edits).
 */
export function activeDoc(format: DocumentFormat, path = `/docs/a.${format}`, ready = true): ActiveDocument {
  const traits = traitsOf(format);
  const pane = paneFor(format);
  return {
    path,
    format,
    view: traits.viewSwitch ? 'preview' : null,
    editable: traits.editable && (pane.saving?.ready ? ready : true),
    saveAs: traits.editable,
    printable: traits.printable || (pane.printReady ? ready : false),
    textReplaceable: traits.textReplaceable,
    viewSwitch: traits.viewSwitch,
    markdown: traits.markdown,
    events: pane.events ?? {},
    menus: pane.menus,
  };
}

export function fakeDocxMenu() {
  return {
    save: vi.fn(),
    print: vi.fn(),
    pageSetup: vi.fn(),
    format: vi.fn(),
    insertTable: vi.fn(),
    insertImage: vi.fn(),
    insertPageBreak: vi.fn(),
    insertTOC: vi.fn(),
  } satisfies DocxMenuApi;
}

/** A context with `count` open tabs (/t1 … /tn); the active one is given by format or left empty. */
export function context(patch: Partial<CommandContext> = {}, count = 0): CommandContext {
  return {
    documents: Array.from({ length: count }, (_, i) => ({ path: `/t${i + 1}`, title: `Tab ${i + 1}` })),
    active: null,
    recent: [],
    settings: { wordWrap: true, spellcheck: true, contrast: 'normal' },
    find: { open: false, canOpen: true, canReplace: true },
    docxMenu: null,
    ...patch,
  };
}
