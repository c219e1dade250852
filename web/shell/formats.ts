// What kind of document a path names, from the same extension table the backend
// classifies files with, so both halves always agree on a file's format.
import tableText from './document_formats.tsv?raw';

/** A format the table can answer, plus "unknown" for an extension no row names. */
export type DetectedFormat = 'md' | 'mdx' | 'txt' | 'pdf' | 'html' | 'docx' | 'image' | 'unknown';
/** Every format a tab can have; "web" is an address tab and never comes from a path. */
export type DocumentFormat = DetectedFormat | 'web';

export interface FormatRow {
  extension: string;
  format: string;
  mime?: string;
}

/** Reads the tab-separated table text: comment and empty lines skipped, pieces trimmed, table order kept. */
export function parseFormatTable(text: string): FormatRow[] {
  const rows: FormatRow[] = [];
  for (const raw of text.split('\n')) {
    const line = raw.endsWith('\r') ? raw.slice(0, -1) : raw;
    if (line === '' || line.startsWith('#')) continue;
    const [extension = '', format = '', mime] = line.split('\t').map((piece) => piece.trim());
    const row: FormatRow = { extension, format };
    if (mime) row.mime = mime;
    rows.push(row);
  }
  return rows;
}

export const FORMAT_ROWS: readonly FormatRow[] = parseFormatTable(tableText);

const byExtension = new Map<string, DetectedFormat>();
for (const row of FORMAT_ROWS) {
  // The first row for an extension wins, as in the backend's scan.
  if (!byExtension.has(row.extension)) byExtension.set(row.extension, row.format as DetectedFormat);
}

/** The views a document can be in: rendered, its source, or (HTML) running its scripts. */
export type ViewMode = 'preview' | 'source' | 'interactive';

/** What the shell may do with a document of a format, whatever pane shows it. */
export interface FormatTraits {
  /** The badge text and colour of its tabs. */
  label: string;
  color: string;
  /** What the format is called in notices. */
  noun: string;
  /** Its bytes come from the byte-stream scheme instead of the command channel. */
  streamed: boolean;
  /** Save and Save As apply. */
  editable: boolean;
  /** The app prints it itself (a pane that registers a print menu may add its own). */
  printable: boolean;
  /** Its text is held as a live edit, as typed. */
  textEdited: boolean;
  /** The Edit menu, spell check, word wrap, copying its contents and duplicating it apply. */
  textReplaceable: boolean;
  /** The status bar counts its words. */
  counted: boolean;
  /** The extension a draft of the format is saved with. */
  draftExtension: 'txt' | 'md' | 'mdx' | 'html';
  /**
   * Its unsaved text comes back from the local draft when the file opens again, so unsaved edits
   * never hold up quitting.
   */
  draftOutlivesQuit: boolean;
  /** The two views the title bar switches between: preview and source, or scripts on and off. */
  viewSwitch: 'source' | 'scripts' | null;
  /** The view it opens in; null keeps the stored one (else preview). */
  initialView: ViewMode | null;
  /** Markdown output (export, copying it rendered) applies. */
  markdown: boolean;
  /** It can be handed to the system's editor for it ("paint"). */
  externalEditor: boolean;
}

const TEXT: Omit<FormatTraits, 'label' | 'color' | 'noun'> = {
  streamed: false,
  editable: true,
  printable: true,
  textEdited: true,
  textReplaceable: true,
  counted: true,
  draftExtension: 'txt',
  draftOutlivesQuit: false,
  viewSwitch: null,
  initialView: null,
  markdown: false,
  externalEditor: false,
};

const BINARY: Omit<FormatTraits, 'label' | 'color' | 'noun'> = {
  ...TEXT,
  streamed: true,
  textEdited: false,
  textReplaceable: false,
  counted: false,
};

/** Every format's traits: the one place that says what a format allows. */
export const FORMAT_TRAITS: Readonly<Record<DocumentFormat, Readonly<FormatTraits>>> = Object.freeze({
  txt: { ...TEXT, label: 'TXT', color: '#68707A', noun: 'Text', draftOutlivesQuit: true },
  md: { ...TEXT, label: 'MD', color: '#2F7D45', noun: 'Markdown', draftExtension: 'md', viewSwitch: 'source', initialView: 'preview', markdown: true },
  mdx: { ...TEXT, label: 'MDX', color: '#7A5CAE', noun: 'MDX', draftExtension: 'mdx', viewSwitch: 'source', initialView: 'preview', markdown: true },
  html: { ...TEXT, label: 'HTML', color: '#B45424', noun: 'HTML', draftExtension: 'html', viewSwitch: 'scripts', initialView: 'interactive' },
  pdf: { ...BINARY, label: 'PDF', color: '#B83A2F', noun: 'PDF', editable: false },
  docx: { ...BINARY, label: 'DOCX', color: '#1F5FAE', noun: 'Word document', printable: false },
  image: { ...BINARY, label: 'IMG', color: '#8A3B8E', noun: 'Image', externalEditor: true },
  web: { ...BINARY, label: 'WEB', color: '#0F737A', noun: 'Web preview', streamed: false, editable: false, printable: false },
  unknown: { ...TEXT, label: '?', color: '#68707A', noun: 'Document', editable: false, printable: false, textReplaceable: false },
});

export function traitsOf(format: DocumentFormat): Readonly<FormatTraits> {
  return FORMAT_TRAITS[format] ?? FORMAT_TRAITS.unknown;
}

/** Formats whose bytes come from the byte-stream scheme instead of the command channel. */
export const BINARY_FORMATS: ReadonlySet<DocumentFormat> = new Set(
  (Object.keys(FORMAT_TRAITS) as DocumentFormat[]).filter((format) => FORMAT_TRAITS[format].streamed),
);

/** Extensions refused before any read: formats no pane can show. */
export const UNSUPPORTED_EXTENSIONS: ReadonlySet<string> = new Set([
  'doc', 'xls', 'xlsx', 'ppt', 'pptx', 'odt', 'ods', 'rtf', 'pages',
  'zip', 'rar', '7z', 'tar', 'gz', 'exe', 'dll', 'bin',
  'tif', 'tiff', 'mp3', 'wav', 'flac', 'mp4', 'mov', 'avi', 'mkv', 'webm',
]);

/** The last segment of a path, split at `/` or `\`. */
export function baseName(path: string): string {
  const parts = path.split(/[/\\]/);
  return parts[parts.length - 1] ?? '';
}

/**
 * The extension of a file name as the format table sees it: none (null) for a
 * name without a dot, a dot-file such as `.env` and `..`; "" for a name ending
 * in a dot.
 */
function extensionOf(name: string): string | null {
  const dot = name.lastIndexOf('.');
  if (dot <= 0 || name === '..') return null;
  return name.slice(dot + 1);
}

export function detectFormat(path: string): DetectedFormat {
  const extension = extensionOf(baseName(path));
  if (extension === null) return 'txt';
  return byExtension.get(extension.toLowerCase()) ?? 'unknown';
}

/** Whether the table names the path's extension (or it has none, which reads as text). */
export function isKnownDocument(path: string): boolean {
  return detectFormat(path) !== 'unknown';
}

/** The base name without its extension, when the extension is one the table knows. */
export function documentStem(path: string): string {
  const name = baseName(path);
  const extension = extensionOf(name);
  if (extension === null || !byExtension.has(extension.toLowerCase())) return name;
  return name.slice(0, name.length - extension.length - 1);
}

export function isUnsupportedExtension(path: string): boolean {
  const dot = path.lastIndexOf('.');
  return dot >= 0 && UNSUPPORTED_EXTENSIONS.has(path.slice(dot + 1).toLowerCase());
}
