// A recording host and a context builder for the command tests.
import { vi } from 'vitest';
import type { ActiveDocument, CommandContext, CommandHost, DocxMenuApi } from './commands';
import type { DocumentFormat } from '../bridge';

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
    saveHtml: vi.fn(),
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

const TEXT_FORMATS = new Set<DocumentFormat>(['txt', 'md', 'mdx', 'html']);

/** The active document as the workspace describes it for each format. */
export function activeDoc(format: DocumentFormat, path = `/docs/a.${format}`): ActiveDocument {
  const editable = TEXT_FORMATS.has(format) || format === 'docx' || format === 'image';
  return {
    path,
    format,
    view: ['html', 'md', 'mdx'].includes(format) ? 'preview' : null,
    editable,
    saveAs: editable,
    printable: !['docx', 'web', 'unknown'].includes(format),
    textReplaceable: TEXT_FORMATS.has(format),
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
