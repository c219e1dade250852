// What each format's pane receives from the workspace. Panes implement these
// props; the host builds them, so a pane plugs in without touching the host.
import type { ReactNode } from 'react';
import type { RegisterSearchProvider } from '../find';
import type { EditStore } from './edits';
import type { Fingerprint, OpenDocument, ViewMeta, ViewMode } from './types';

export type SubscribeEdits = EditStore['subscribeEdits'];
export type GetEditSnapshot = EditStore['getEditSnapshot'];
export type OnOpenPath = (path: string, options?: { background?: boolean }) => void;

export interface LivePreviewPaneProps {
  doc: OpenDocument;
  /** The tab is in front (its reload event applies). */
  active: boolean;
}

export interface PdfViewerProps {
  url: string | undefined;
  active: boolean;
  initialView: ViewMeta | undefined;
  onViewState(partial: ViewMeta): void;
  /** Active pane only; the function answers true when the print dialog opened. */
  registerPrint(fn: (() => boolean | Promise<boolean>) | null): void;
  registerSearchProvider: RegisterSearchProvider;
  findBar: ReactNode;
}

export type DocxFormatCommand =
  | 'bold'
  | 'italic'
  | 'underline'
  | 'strikethrough'
  | 'superscript'
  | 'subscript'
  | 'clearFormatting'
  | 'insertLink';

export interface DocxMenuApi {
  save(): void;
  print(): void;
  pageSetup(): void;
  format(command: DocxFormatCommand): void;
  insertTable(rows: number, columns: number): void;
  insertImage(): void;
  insertPageBreak(): void;
  insertTOC(): void;
}

export type DocxSerialise = () => Uint8Array | null | Promise<Uint8Array | null>;

export interface DocxPaneProps {
  url: string | undefined;
  /** The document's Base64 bytes when there is no stream URL (drafts, recovered documents). */
  initialBase64: string | undefined;
  onSave(bytes: Uint8Array): void;
  onChange(): void;
  registerSave(fn: DocxSerialise | null): void;
  /** Active pane only. */
  registerMenu(api: DocxMenuApi | null): void;
  registerSearchProvider: RegisterSearchProvider;
  findBar: ReactNode;
}

export type ImageSaveFormat = 'png' | 'jpeg' | 'webp';
export type ImageSerialise = (format: ImageSaveFormat) => { buffer: ArrayBuffer | Uint8Array; mime: string } | null | Promise<{ buffer: ArrayBuffer | Uint8Array; mime: string } | null>;

export interface ImageViewerProps {
  doc: OpenDocument;
  active: boolean;
  onChange(): void;
  registerSave(fn: ImageSerialise | null): void;
  onOpenSibling(from: string, to: string): void;
}

/** Where a source editor was left: the selection and the scroll offsets. */
export interface SourceViewState {
  anchor: number;
  head: number;
  scrollTop: number;
  scrollLeft: number;
}

export interface TextEditorPaneProps {
  language: 'plain' | 'markdown' | 'html';
  text: string;
  onChange(text: string): void;
  onSave(): void;
  registerSearchProvider: RegisterSearchProvider;
  findBar: ReactNode;
  /** The selection and scroll the editor starts from. */
  initialViewState?: SourceViewState | null;
  /** Told where the editor is left as the user moves and scrolls, and once more when it goes. */
  onViewStateChange?(state: SourceViewState): void;
}

/** A page of a multi-page HTML document loaded next to its entry file. */
export interface HtmlPageBuffer {
  original: string;
  edited: string;
  encoding?: string;
  fingerprint?: Fingerprint;
}

export interface HtmlPageBufferProps {
  pageBuffers: Readonly<Record<string, HtmlPageBuffer>>;
  applyNonce: number;
  dirtyPagePaths: readonly string[];
  onEnsurePage(entry: string, page: string): void;
  onPageChange(entry: string, page: string, text: string): void;
  onSetActivePage(entry: string, page: string): void;
  onSavePage(entry: string, page: string, options?: { silent?: boolean }): Promise<boolean>;
  onDiscardPage(entry: string, page: string): void;
  onReloadFromDisk(path: string, options?: { force?: boolean }): void;
  initialPreviewScrollY: number;
  onPreviewScroll(y: number): void;
}

export interface HtmlDocumentProps extends HtmlPageBufferProps {
  entryPath: string;
  view: ViewMode;
  text: string;
  onChange(text: string): void;
  registerSearchProvider: RegisterSearchProvider;
  findBar: ReactNode;
  onRequestFind(): void;
  onOpenPath: OnOpenPath;
  active: boolean;
}

/** What the Markdown and MDX panes share: the live text with its edit subscription, the source drawer, saving and find. */
export interface SplitPaneProps {
  text: string;
  documentPath: string;
  subscribeEdits: SubscribeEdits;
  getEditSnapshot: GetEditSnapshot;
  showSource: boolean;
  onChange(text: string): void;
  onSave(): void;
  registerSearchProvider: RegisterSearchProvider;
  findBar: ReactNode;
  onOpenPath: OnOpenPath;
}

export interface MdxSplitPaneProps extends SplitPaneProps {
  onImportGranted(entryPath: string, grantedPath: string): void;
  active: boolean;
}

export interface MarkdownSplitPaneProps extends SplitPaneProps {
  onChangeView(view: ViewMode): void;
}
