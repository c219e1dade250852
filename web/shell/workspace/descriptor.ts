// What a pane tells the shell about itself. Each folder under web/panes/
// exports one descriptor: the formats it serves, how its code loads, how its
// props are made from what the host gives, where the find bar goes, and the
// hooks it lends to saving, printing, closing, the menus and changes on disk.
// The shell asks the descriptor of a document's format and never tests the
// format itself.
import type { ReactNode } from 'react';
import type { ReadDocument } from '../bridge';
import type { DocumentFormat, ViewMode } from '../formats';
import type { FindTraits } from '../find/crossDoc';
import type { RegisterSearchProvider } from '../find/types';
import type { SaveHost } from '../saving/host';
import type { Saver, SaveOptions } from '../saving/saver';
import type { EditStore } from './edits';
import type { DocxMenuApi, OnOpenPath } from './paneProps';
import type { OpenDocument, ViewMeta } from './types';

/** Loads a pane's code: a module whose default export is the pane component. */
// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type PaneLoader<P = any> = () => Promise<{ default: (props: P) => ReactNode }>;

/** A Markdown document as a standalone HTML page, the HTML of its body, and plain text. */
export interface MarkdownOutput {
  markdownToHtml(text: string, title?: string): string;
  markdownToHtmlFragment(text: string): string;
  markdownToPlainText(text: string): string;
}

/** What a pane's hooks act through: the workspace's operations and its saver. */
export interface PaneHooksContext {
  host: SaveHost;
  saver: Saver;
}

/** The callbacks a pane receives, made once per document so that memoised panes keep them. */
export interface PaneCallbacks {
  registerSearchProvider: RegisterSearchProvider;
  /** The live text changed (text panes). */
  onChange(text: string): void;
  /** The pane's own save (its save button, its save key). */
  onSave(): void;
  onOpenPath: OnOpenPath;
  onChangeView(view: ViewMode): void;
  /** The pane changed the document's content itself (a Word document, an image). */
  onChanged(): void;
  /** The function that serialises the document for saving; kept per document. */
  registerSave(fn: ((...args: never[]) => unknown) | null): void;
  /** Merges pane view state into the document's view metadata; the active pane only. */
  onViewState(partial: ViewMeta): void;
  /** The pane's own printing; the active pane only. */
  registerPrint(fn: (() => boolean | Promise<boolean>) | null): void;
  /** The menu operations of a Word document; the active pane only. */
  registerMenu(api: DocxMenuApi | null): void;
  /** Asks the workspace to open find (a key pressed inside a frame the shell cannot hear). */
  onRequestFind(): void;
  /** Puts the sibling file `to` in the tab of `from` (stepping through a folder's images). */
  onOpenSibling(from: string, to: string): void;
  /** Compares a file with the disk and reloads it (forced: whatever the disk says). */
  onReloadFromDisk(path: string, options?: { force?: boolean }): void;
}

/** What the host hands a pane's props builder. */
export interface PaneContext {
  doc: OpenDocument;
  view: ViewMode;
  /** The live edited text, else the document's content. */
  text: string;
  active: boolean;
  /** The find bar: given to the active pane only. */
  findBar: ReactNode;
  /** The document's view metadata when its layer first showed. */
  viewMeta: ViewMeta | undefined;
  callbacks: PaneCallbacks;
  edits: EditStore;
  /** Reads a part of the document's slice of pane state; re-renders when that part changes. */
  useSlice<T>(select: (slice: unknown) => T): T;
  hooks: PaneHooksContext;
}

export type { FindTraits };

/** Which size Ctrl+wheel changes over the pane: the reading size, the source size, the source size over a source editor only, or none. */
export type ZoomRule = 'reading' | 'source' | 'editor' | null;

/** What a dirtiness check can read of a document. */
export interface DirtyProbe {
  /** The live edit; undefined when the document shows its content. */
  edit: string | undefined;
  /** The pane changed the content itself since the last save. */
  changed: boolean;
  /** The document's slice of pane state. */
  slice: unknown;
}

/** Saving a pane's documents, where it differs from saving text. */
export interface SavingHooks {
  /** Save in place; answers the saved path or null. */
  save?(doc: OpenDocument, options: SaveOptions, context: PaneHooksContext): Promise<string | null>;
  /** Save under a new name; answers the new path or null. */
  saveAs?(doc: OpenDocument, context: PaneHooksContext): Promise<string | null>;
  /** A due autosave (the document is open, edited and not a draft). */
  autosave?(doc: OpenDocument, context: PaneHooksContext): Promise<unknown>;
  /** The save command of the UI (Ctrl+S, the status bar, the pane's own save). */
  command?(doc: OpenDocument, context: PaneHooksContext): Promise<unknown>;
  /** Whether saving applies now (a pane that must register before it can serialise). */
  ready?(doc: OpenDocument, context: PaneHooksContext): boolean;
}

/** What comes back of a snapshot entry: the record's content and the pane's state. */
export interface Unpacked {
  content: string;
  slice?: unknown;
  /** The content is unsaved work of the pane's own (a Word document, an image). */
  changed?: boolean;
}

/** What a document packs into the snapshot kept across an installer's restart, and how it comes back. */
export interface RecoveryHooks {
  /** Fields of the document's snapshot entry; null when it cannot be packed. */
  pack(doc: OpenDocument, context: PaneHooksContext): Promise<Record<string, unknown> | null>;
  /** What an entry stands for; null when its data is missing. */
  unpack(entry: Record<string, unknown>, content: string): Unpacked | null;
}

/** The window events a pane answers in place of a shell command. */
export interface PaneEvents {
  /** Reload (F5): the pane reloads itself instead of the file being compared with the disk. */
  reload?: string;
  /** Select all: sent first, cancelled by a pane that selected inside itself. */
  selectAll?: string;
  /** F12: toggles the pane's source drawer instead of opening the developer tools. */
  toggleSource?: string;
}

// eslint-disable-next-line @typescript-eslint/no-explicit-any
export interface PaneDescriptor<P = any> {
  /** The folder's name. */
  name: string;
  formats: readonly DocumentFormat[];
  /** The pane's code; null while this build has none (a notice shows instead). */
  load: PaneLoader<P> | null;
  /** Further code the pane needs at once (the editor of its source drawer). */
  preload?: readonly (PaneLoader | null)[];
  /** Builds the pane's props; a hook, called on every render of the layer. */
  useProps(context: PaneContext): P;
  /** Starts work the document's first paint will need (decoding a picture) as soon as it is read. */
  warm?(doc: ReadDocument): void;
  /** Remounts the pane when it changes (the image viewer stays per folder). */
  key?(doc: OpenDocument): string;
  /** The pane scrolls inside itself; otherwise the layer scrolls and keeps the scroll as view state. */
  scrollsItself: boolean;
  find(view: ViewMode): FindTraits;
  zoom(view: ViewMode): ZoomRule;
  /** Whether its documents have unsaved changes; the text differing from the content by default. */
  isDirty?(doc: OpenDocument, probe: DirtyProbe): boolean;
  saving?: SavingHooks;
  /** The print command; by default the "tessel:print" event, then the page. */
  print?(doc: OpenDocument, context: PaneHooksContext): Promise<void>;
  /** Whether the print command applies now, where the format alone does not say. */
  printReady?(doc: OpenDocument, context: PaneHooksContext): boolean;
  close?: {
    /** The document comes to the front before the question (its pane serialises it). */
    activateFirst?: boolean;
    /** Asks its own question instead of "Save changes?"; answers whether it did. */
    ask?(doc: OpenDocument, context: PaneHooksContext): boolean;
  };
  /** A file changed on disk that is no open document: answers whether this document holds it. */
  onExternalChange?(doc: OpenDocument, path: string, context: PaneHooksContext): Promise<boolean>;
  /** "Reload from disk" in the conflict dialog for a file this document holds besides its own. */
  reloadHeld?(doc: OpenDocument, path: string, context: PaneHooksContext): Promise<void>;
  /** The fingerprint last seen of a file this document holds besides its own. */
  heldFingerprint?(slice: unknown, path: string): { mtimeMs: number; size: number } | undefined;
  /** Files of its slice to watch for changes on disk, besides the document's own. */
  watched?(slice: unknown): readonly string[];
  /** Grants of its slice to release when the document closes. */
  released?(slice: unknown, path: string): readonly string[];
  recovery?: RecoveryHooks;
  /** The content of a new draft of the format (a blank Word document). */
  newDraftContent?(now: Date): string;
  events?: PaneEvents;
  /** The conversions of the document's Markdown for export and sharing (Markdown, MDX): loaded on first use. */
  markdownOutput?(): Promise<MarkdownOutput>;
  /** The title bar's document menus apply. */
  menus: boolean;
  /** Dialogs the pane's hooks open, rendered once by the workspace with every document's pane state. */
  Dialogs?: (props: { context: PaneHooksContext; paneState: Readonly<Record<string, unknown>> }) => ReactNode;
}

/** Find for a pane without a search provider. */
export const NO_FIND: FindTraits = Object.freeze({ searches: false, opensEarly: false, placement: () => 'float' as const, floatTop: 12 });

/** Find for a pane that places the bar in its own layout. */
export const FIND_IN_PANE: FindTraits = Object.freeze({ searches: true, opensEarly: false, placement: () => 'pane' as const, floatTop: 12 });

/** Find for a pane whose bar the workspace floats over the content, `top` pixels down. */
export function floatingFind(top = 12, opensEarly = false): FindTraits {
  return { searches: true, opensEarly, placement: () => 'float', floatTop: top };
}
