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

/** Formats whose bytes come from the byte-stream scheme instead of the command channel. */
export const BINARY_FORMATS: ReadonlySet<DocumentFormat> = new Set(['pdf', 'docx', 'image']);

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
