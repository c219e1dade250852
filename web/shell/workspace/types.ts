// The records the workspace keeps for open documents and the state around them.
import type { DocumentFormat, Fingerprint, ReadDocument, RecentFile, ViewMode } from '../bridge';

export type { DocumentFormat, Fingerprint, RecentFile, ViewMode };

export type ViewMeta = Record<string, unknown>;

/**
 * An open tab. Immutable: a change replaces the record in the list. Its path is an absolute file
 * path, `untitled:<n>` for a draft or `web:<url>` for a URL tab; its content the clean text (as
 * last read or saved), "" for images, Base64 bytes for an untitled DOCX.
 */
export interface OpenDocument extends ReadDocument {
  web?: { kind: 'url'; url: string };
  /** "tab:<n>": given once and kept whenever the record is replaced, so the hosted pane keeps its state. */
  tabKey: string;
}

/** A record before it has a tab. */
export type DocumentInput = Omit<OpenDocument, 'tabKey'> & { tabKey?: string };

export type ClosedTab = { path: string; url?: string };

/** What the conflict dialog asks about: an open document, or a file an open document holds besides its own (`holder`). */
export type Conflict = { path: string; holder?: string };

export interface WorkspaceState {
  openDocs: readonly OpenDocument[];
  activePath: string | null;
  /** Paths in order of last activation, most recent last. */
  activationOrder: readonly string[];
  /** Paths whose content their pane changed itself (a Word document, an image) since the last save. */
  changed: ReadonlySet<string>;
  /** Per document, the state its pane keeps in the workspace (the pages of an HTML site, the grants of an MDX document). */
  paneState: Readonly<Record<string, unknown>>;
  views: Readonly<Record<string, ViewMode>>;
  viewMeta: Readonly<Record<string, ViewMeta>>;
  fingerprints: Readonly<Record<string, Fingerprint>>;
  closedTabs: readonly ClosedTab[];
  untitledCounter: number;
  tabCounter: number;
  openingPath: string | null;
  errorText: string | null;
  conflict: Conflict | null;
  /** The document the "Save changes?" dialog asks about. */
  closePrompt: string | null;
  /** The names listed by the "Unsaved changes" dialog while a quit waits for an answer. */
  quitPrompt: readonly string[] | null;
  /** A session restore is running. */
  restoring: boolean;
  pinned: ReadonlySet<string>;
  recent: readonly RecentFile[];
  urlDialogOpen: boolean;
}

/** Reads the live edited text of a path; undefined when the document has no edit. */
export type EditReader = (path: string) => string | undefined;
