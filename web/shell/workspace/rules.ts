// The workspace's fixed rules: dirtiness, what each format allows, titles,
// which tab becomes active after a close, which files are watched, and how a
// typed address or path is understood. Pure functions, no state.
import { baseName, documentStem, isUntitled, titleFromText } from '../bridge';
import { isKnownDocument, traitsOf } from '../formats';
import type { DocumentFormat, EditReader, Fingerprint, OpenDocument, ViewMode } from './types';

// ---------------------------------------------------------------------------
// Messages

export const OPEN_URL_INVALID = 'Open URL accepts http(s) URLs, localhost previews, and bare domains.';
export const OPEN_URL_OWN_ORIGIN = 'Tessel cannot frame its own app origin. Use the localhost port for the app you want to preview.';
export const URL_DIALOG_INVALID = 'Enter a URL, localhost preview, bare domain, or local file path.';
export const RELOAD_FAILED = "Couldn't reload the changed file on disk";
export const CLIPBOARD_EMPTY = 'Nothing on the clipboard to open';
export const PASTED_FROM_CLIPBOARD = 'Pasted from clipboard';

export function unsupportedMessage(path: string): string {
  const ext = path.slice(path.lastIndexOf('.') + 1).toUpperCase();
  return `Tessel can't open ${ext} files yet. Supported: Markdown, TXT, HTML, DOCX, PDF, and images (PNG, JPG, WEBP, GIF, BMP, SVG, ICO, AVIF).`;
}

export function conflictMessage(path: string): string {
  return `“${baseName(path)}” changed outside Tessel while you have unsaved edits. Reload from disk to discard your edits, or keep your version and ignore the on-disk change.`;
}

// ---------------------------------------------------------------------------
// Kinds of documents

export const isWebPath = (path: string): boolean => path.startsWith('web:');

/** A document backed by a file on disk: neither a draft nor a URL tab. */
export function isLocalFile(path: string): boolean {
  return !isUntitled(path) && !isWebPath(path);
}

/** Formats whose text the user edits (an untitled text draft included). */
export function isTextEdited(doc: Pick<OpenDocument, 'format'>): boolean {
  return traitsOf(doc.format).textEdited;
}

/** Whether the live text differs from the text last read or saved. */
export function textDiffers(doc: OpenDocument, editOf: EditReader): boolean {
  const edit = editOf(doc.path);
  return edit !== undefined && edit !== doc.content;
}

// ---------------------------------------------------------------------------
// Titles

/** The tab title; a draft follows its live text (a DOCX draft has none and stays "Untitled"). */
export function titleFor(doc: OpenDocument, liveText?: string): string {
  if (doc.web) return doc.displayName;
  if (isUntitled(doc.path)) {
    // A draft without text (a Word draft) has nothing to take a title from.
    if (!isTextEdited(doc)) return 'Untitled';
    return titleFromText(liveText ?? doc.content);
  }
  return documentStem(doc.path);
}

/** The window title: the file name with its extension, otherwise as the tab. */
export function windowTitleFor(doc: OpenDocument, liveText?: string): string {
  if (doc.web || isUntitled(doc.path)) return titleFor(doc, liveText);
  return baseName(doc.path);
}

// ---------------------------------------------------------------------------
// Tabs

/**
 * The document to activate when `closing` closes: the most recently used other
 * open document, else its right neighbour, else its left one, else the first.
 */
export function nextActive(openPaths: readonly string[], activationOrder: readonly string[], closing: string): string | null {
  const open = new Set(openPaths);
  for (let i = activationOrder.length - 1; i >= 0; i -= 1) {
    const path = activationOrder[i]!;
    if (path !== closing && open.has(path)) return path;
  }
  const index = openPaths.indexOf(closing);
  const rest = openPaths.filter((path) => path !== closing);
  if (rest.length === 0) return null;
  if (index < 0) return rest[0]!;
  return openPaths[index + 1] ?? openPaths[index - 1] ?? rest[0]!;
}

export const CLOSED_TAB_LIMIT = 10;

/**
 * Pushes a closed tab (an earlier entry of the same path goes first). Answers the
 * new stack and the local paths that fell off it, whose grants can now be released.
 */
export function pushClosed(
  stack: readonly { path: string; url?: string }[],
  entry: { path: string; url?: string },
): { stack: { path: string; url?: string }[]; released: string[] } {
  const next = [...stack.filter((item) => item.path !== entry.path), entry];
  const dropped = next.splice(0, Math.max(0, next.length - CLOSED_TAB_LIMIT));
  return { stack: next, released: dropped.filter((item) => item.url === undefined && isLocalFile(item.path)).map((item) => item.path) };
}

/** The initial view of a freshly opened document. */
export function initialView(format: DocumentFormat, lastView?: ViewMode): ViewMode {
  return traitsOf(format).initialView ?? lastView ?? 'preview';
}

// ---------------------------------------------------------------------------
// Changes on disk

export const SELF_SAVE_WINDOW_MS = 500;

export type ReloadStep = 'ignore' | 'check-fingerprint' | 'unchanged' | 'apply' | 'conflict' | 'page';

export interface ReloadInput {
  path: string;
  force: boolean;
  now: number;
  /** When the workspace itself last wrote the path. */
  selfSavedAt?: number;
  known?: Fingerprint;
  /** The fingerprint just asked for: absent when not asked yet, null when the request failed. */
  current?: Fingerprint | null;
  /** The open document's dirtiness; absent when the path is not an open document. */
  dirty?: boolean;
}

/** What a change notice for a path leads to, given what is known so far. */
export function decideReload(input: ReloadInput): ReloadStep {
  if (isWebPath(input.path)) return 'ignore';
  if (!input.force) {
    if (input.selfSavedAt !== undefined && input.now - input.selfSavedAt < SELF_SAVE_WINDOW_MS) return 'ignore';
    if (input.known) {
      if (input.current === undefined) return 'check-fingerprint';
      if (input.current && input.current.mtimeMs === input.known.mtimeMs && input.current.size === input.known.size) {
        return 'unchanged';
      }
    }
  }
  if (input.dirty === undefined) return 'page';
  return input.dirty ? 'conflict' : 'apply';
}

// ---------------------------------------------------------------------------
// Typed addresses and paths

const SCHEME = /^[a-z][a-z0-9+.-]*:/i;
const LOCAL_HOST = /^(localhost|127\.0\.0\.1|\[::1\])(:|\/|$)/i;
const DOTTED_HOST = /^[a-z0-9-]+(\.[a-z0-9-]+)+$/i;

/** The http(s) address a typed text stands for, or null when it is not one. */
export function normalizeLiveUrl(text: string): string | null {
  const trimmed = text.trim();
  if (trimmed === '' || /\s/.test(trimmed)) return null;
  let url: string;
  if (LOCAL_HOST.test(trimmed)) url = `http://${trimmed}`;
  else if (SCHEME.test(trimmed)) url = trimmed;
  else if (trimmed.includes('/') || trimmed.includes(':') || DOTTED_HOST.test(trimmed)) url = `https://${trimmed}`;
  else return null;
  try {
    const parsed = new URL(url);
    return parsed.protocol === 'http:' || parsed.protocol === 'https:' ? url : null;
  } catch {
    return null;
  }
}

/** True when `url` is on the application's own origin, which a URL tab must never frame. */
export function isAppOrigin(url: string, origin: string = window.location.origin): boolean {
  try {
    return new URL(url).origin === origin;
  } catch {
    return false;
  }
}

const LOOPBACK_HOSTS = new Set(['localhost', '127.0.0.1', '::1', '[::1]']);

/** "Live: <host><path>" for a local preview, "Web: <host><path>" otherwise. */
export function webDisplayName(url: string): string {
  try {
    const parsed = new URL(url);
    const where = `${parsed.host}${parsed.pathname === '/' ? '' : parsed.pathname}`;
    const local = (parsed.protocol === 'http:' || parsed.protocol === 'https:') && LOOPBACK_HOSTS.has(parsed.hostname.toLowerCase());
    return `${local ? 'Live' : 'Web'}: ${where}`;
  } catch {
    return 'Web preview';
  }
}

/** The lenient test of the URL dialog: text that looks like a local path. */
export function isLocalPathForm(text: string): boolean {
  const trimmed = text.trim();
  return /^file:\/\//i.test(trimmed) || /^[a-z]:[\\/]/i.test(trimmed) || trimmed.startsWith('\\\\') || /^\/[^/]/.test(trimmed);
}

function stripQuotes(text: string): string {
  const first = text[0];
  if (text.length >= 2 && (first === '"' || first === "'" || first === '`') && text.endsWith(first)) {
    return text.slice(1, -1);
  }
  return text;
}

function fileUrlToPath(text: string): string | null {
  let parsed: URL;
  try {
    parsed = new URL(text);
  } catch {
    return null;
  }
  let path: string;
  try {
    path = decodeURIComponent(parsed.pathname);
  } catch {
    return null;
  }
  if (parsed.host !== '') return `\\\\${parsed.host}${path.replace(/\//g, '\\')}`;
  if (/^\/[a-z]:\//i.test(path)) return path.slice(1).replace(/\//g, '\\');
  return path;
}

/** The local document path a typed or pasted text names, or null when it names none. */
export function localDocumentPath(text: string): string | null {
  const trimmed = text.trim();
  if (/[\r\n]/.test(trimmed)) return null;
  let path: string | null = stripQuotes(trimmed);
  if (/^file:/i.test(path)) path = fileUrlToPath(path);
  if (path === null) return null;
  const drive = /^[a-z]:[\\/]/i.test(path);
  const unc = /^\\\\[^\\/]+[\\/][^\\/]+[\\/][^\\/]+/.test(path);
  const posix = /^\/(?!\/)/.test(path);
  if (!drive && !unc && !posix) return null;
  return isKnownDocument(path) ? path : null;
}

/** Moves the item at `from` next to the item at `target`: out of its place, then in before or after it. */
export function moveTab<T>(list: readonly T[], from: number, target: number, position: 'before' | 'after'): T[] {
  const next = [...list];
  if (from === target || from < 0 || target < 0 || from >= list.length || target >= list.length) return next;
  const [item] = next.splice(from, 1);
  next.splice((from < target ? target - 1 : target) + (position === 'after' ? 1 : 0), 0, item!);
  return next;
}

/** The tab `dir` steps away from the active one in tab order, wrapping; null with fewer than two tabs. */
export function stepTab(paths: readonly string[], active: string | null, dir: 1 | -1): string | null {
  if (paths.length < 2) return null;
  const index = active === null ? -1 : paths.indexOf(active);
  if (index < 0) return paths[0]!;
  return paths[(index + dir + paths.length) % paths.length]!;
}

/** Tab `n` (1-based) in tab order; 9 always means the last tab. */
export function tabAt(paths: readonly string[], n: number): string | null {
  if (n === 9) return paths[paths.length - 1] ?? null;
  return paths[n - 1] ?? null;
}
