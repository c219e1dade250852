// The one way the UI reaches the native backend: command and event access,
// one wrapper per command with its behaviour outside the desktop app, and the
// pure path helpers the rest of the front end shares.
//
// Failure policy: a wrapper either lets the backend's `{code, message}` reach
// the caller (who shows it through `errorMessage`), or answers a fixed
// "nothing available" value and never rejects. Outside the desktop app every
// wrapper answers that value, except saving, which throws.
import type { ShellCallName } from './desktop';
import { fetchText } from './textFetch';
import { applyTextForm, splitTextForm, type TextForm } from './textForm';
import type { TextFetchReply } from './textFetch.worker';
import { baseName, BINARY_FORMATS, detectFormat, type DetectedFormat, type DocumentFormat, type ViewMode } from './formats';

export {
  baseName,
  detectFormat,
  documentStem,
  isUnsupportedExtension,
  UNSUPPORTED_EXTENSIONS,
  type DetectedFormat,
  type DocumentFormat,
} from './formats';

type DesktopApi = typeof import('./desktop');

let desktopApi: Promise<DesktopApi> | null = null;

export const DESKTOP_ONLY = 'This needs the Tessel desktop app.';
export const SAVING_NEEDS_DESKTOP = 'Saving requires the desktop app.';
export const STREAM_TOKEN_MISSING = 'binary stream token missing';
export const TEXT_STREAM_FAILED = 'the document text could not be fetched';

/** True inside the desktop app, where the shell has put its bridge object on `window`. */
export function isDesktop(): boolean {
  return typeof window !== 'undefined' && typeof window.tesselShell === 'object' && window.tesselShell !== null;
}

function desktop(): Promise<DesktopApi> {
  if (!isDesktop()) return Promise.reject(new Error(DESKTOP_ONLY));
  desktopApi ??= import('./desktop').catch((err: unknown) => {
    // A chunk that failed to load once may load on the next try.
    desktopApi = null;
    throw err;
  });
  return desktopApi;
}

/** Runs a backend command. Rejects with the shell's own rejection value, unchanged. */
export async function invoke<T = unknown>(command: string, args?: object): Promise<T> {
  const api = await desktop();
  return api.invoke<T>(command, args);
}

/** Subscribes to a backend event; outside the desktop app nothing arrives and unsubscribing does nothing. */
export async function listen<T = unknown>(event: string, handler: (payload: T) => void): Promise<() => void> {
  if (!isDesktop()) return () => {};
  const api = await desktop();
  return api.listen<T>(event, handler);
}

/** The same subscription under the name the workspace uses for backend events. */
export const listenBackend = listen;

/** One of the shell's own window or process calls. */
export async function shellCall<T = unknown>(name: ShellCallName, args?: object): Promise<T> {
  const api = await desktop();
  return api.call<T>(name, args);
}

// ---------------------------------------------------------------------------
// Pure helpers

export type { ViewMode } from './formats';

const RESERVED_NAMES = new Set([
  'CON', 'PRN', 'AUX', 'NUL',
  ...[1, 2, 3, 4, 5, 6, 7, 8, 9].flatMap((n) => [`COM${n}`, `LPT${n}`]),
]);

export const MAX_TITLE_LENGTH = 28;
export const MAX_FILE_NAME_LENGTH = 50;

export function isUntitled(path: string): boolean {
  return path.startsWith('untitled:');
}

/** "Untitled <n>" for a draft, the base name otherwise. */
export function displayName(path: string): string {
  if (isUntitled(path)) return `Untitled ${path.slice(path.indexOf(':') + 1)}`;
  return baseName(path);
}

/** The first `max` characters, counted in code points so an emoji is never split. */
function firstChars(text: string, max: number): string {
  if (text.length <= max) return text;
  const chars = Array.from(text);
  return chars.length <= max ? text : chars.slice(0, max).join('');
}

/** A short tab title for an untitled draft: its first two words. */
export function titleFromText(text: string): string {
  const trimmed = text.trim();
  if (trimmed === '') return 'Untitled';
  const title = trimmed.split(/\s+/).slice(0, 2).join(' ');
  const cut = firstChars(title, MAX_TITLE_LENGTH);
  return cut === title ? title : `${cut}…`;
}

/** A name safe to propose as a file name on any system, or null when nothing usable is left. */
export function sanitizeFileName(name: string): string | null {
  // eslint-disable-next-line no-control-regex
  let clean = name.replace(/[\u0000-\u001f\\/:*?"<>|]/g, '');
  clean = clean.replace(/\s+/g, ' ').replace(/^[\s.]+|[\s.]+$/g, '');
  if (Array.from(clean).length > MAX_FILE_NAME_LENGTH) {
    clean = firstChars(clean, MAX_FILE_NAME_LENGTH).replace(/[\s.]+$/, '');
  }
  if (clean === '' || RESERVED_NAMES.has(clean.toUpperCase())) return null;
  return clean;
}

/** The view mode a stored value stands for; older builds stored "split" and "edit". */
export function mapLastView(view: unknown): ViewMode | undefined {
  switch (view) {
    case 'preview':
    case 'source':
    case 'interactive':
      return view;
    case 'split':
      return 'source';
    case 'edit':
      return 'preview';
    default:
      return undefined;
  }
}

/** An address as typed: kept when it names a scheme, otherwise taken as an https address. */
export function normalizeExternalUrl(text: string): string {
  const url = text.trim();
  return /^[a-z][a-z0-9+.-]*:/i.test(url) ? url : `https://${url}`;
}

/** The text the UI shows for any failure; backend failures show their `message` unchanged. */
export function errorMessage(err: unknown): string {
  if (err instanceof Error) return err.message;
  if (typeof err === 'string') return err;
  if (typeof err === 'object' && err !== null) {
    const { message, error, code } = err as Record<string, unknown>;
    if (typeof message === 'string') return message;
    if (typeof error === 'string') return error;
    if (typeof code === 'string') return code;
    try {
      return JSON.stringify(err);
    } catch {
      return String(err);
    }
  }
  return String(err);
}

export const STREAM_SCHEME = 'tessel-stream';

/**
 * The byte-stream URL of a token. Webviews that address custom schemes
 * directly take `tessel-stream://localhost/<token>`; those that map them onto
 * plain HTTP take `http://tessel-stream.localhost/<token>`. The time query makes
 * every read a new URL, so a reload never shows cached bytes.
 */
export function streamUrl(token: string, nowMs: number = Date.now(), platform?: string): string {
  const shellPlatform = platform ?? (isDesktop() ? window.tesselShell!.platform : '');
  const resource = encodeURIComponent(token);
  const base =
    shellPlatform === 'windows' || shellPlatform === 'android'
      ? `http://${STREAM_SCHEME}.localhost/${resource}`
      : `${STREAM_SCHEME}://localhost/${resource}`;
  return `${base}?t=${nowMs}`;
}

/** Slice size for building the binary string, to stay under argument-count limits. */
export const BASE64_SLICE = 32768;

export function bytesToBase64(bytes: Uint8Array): string {
  let binary = '';
  for (let start = 0; start < bytes.length; start += BASE64_SLICE) {
    binary += String.fromCharCode(...bytes.subarray(start, start + BASE64_SLICE));
  }
  return btoa(binary);
}

// ---------------------------------------------------------------------------
// Documents

export interface Fingerprint {
  mtimeMs: number;
  size: number;
}

/** An open document as read from disk; the workspace adds its own fields (tab key, web tabs). */
export interface ReadDocument {
  path: string;
  displayName: string;
  format: DocumentFormat;
  content: string;
  assetUrl?: string;
  lastView?: ViewMode;
  viewMeta?: Record<string, unknown>;
  lossy?: boolean;
  encoding?: string;
  fingerprint?: Fingerprint;
  /** A text file written with CRLF (or CR) line breaks; `content` has "\n" alone. */
  lineEnding?: TextForm['lineEnding'];
  /** A text file that mixes kinds of line break: each line's own, kept for writing. */
  mixedBreaks?: TextForm['mixedBreaks'];
  /** A text file that starts with a byte-order mark; `content` does not. */
  bom?: boolean;
}

interface RawDocument {
  path?: unknown;
  content?: unknown;
  last_view?: unknown;
  view_meta?: unknown;
  lossy?: unknown;
  encoding?: unknown;
  mtime_ms?: unknown;
  size?: unknown;
  stream_token?: unknown;
  content_token?: unknown;
}

/**
 * Fetches a large text the backend handed off instead of answering it inline. A worker fetches
 * and decodes it, so the window keeps painting while megabytes come in.
 */
async function fetchHandedOffText(token: string): Promise<string> {
  const url = streamUrl(token);
  const text = await fetchInWorker(url);
  if (text === null) throw new Error(TEXT_STREAM_FAILED);
  return text;
}

/** The worker's answer; without a worker that can run, the page fetches the text itself. */
async function fetchInWorker(url: string): Promise<string | null> {
  let worker: Worker;
  try {
    worker = new Worker(new URL('./textFetch.worker.ts', import.meta.url), { type: 'module' });
  } catch {
    return fetchText(url);
  }
  try {
    // The worker only fails to run when its script cannot load, before it fetched anything.
    const reply = await new Promise<TextFetchReply | 'unstarted'>((resolve) => {
      worker.onmessage = (event: MessageEvent<TextFetchReply>) => resolve(event.data);
      worker.onerror = () => resolve('unstarted');
      worker.postMessage({ url });
    });
    return reply === 'unstarted' ? await fetchText(url) : reply.text;
  } finally {
    worker.terminate();
  }
}

function numberOr0(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function parseViewMeta(text: unknown): Record<string, unknown> | undefined {
  if (typeof text !== 'string') return undefined;
  try {
    const value: unknown = JSON.parse(text);
    // Panes read named members from it, so only an object is usable.
    return isRecord(value) ? value : undefined;
  } catch {
    return undefined;
  }
}

function stringList(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((item): item is string => typeof item === 'string') : [];
}

function stringOrNull(value: unknown): string | null {
  return typeof value === 'string' ? value : null;
}

/** Reads a granted document. Binary formats answer a stream URL instead of content. */
export async function readDocument(path: string): Promise<ReadDocument> {
  const format = detectFormat(path);
  if (!isDesktop()) return { path, displayName: baseName(path), format, content: '' };
  const raw = ((await invoke<RawDocument | null>('read_document', { path, streamText: true })) ?? {}) as RawDocument;
  const actual = typeof raw.path === 'string' ? raw.path : path;
  const handedOff = typeof raw.content_token === 'string' && raw.content_token !== '' ? raw.content_token : null;
  const inline = BINARY_FORMATS.has(format) || typeof raw.content !== 'string' ? '' : raw.content;
  // The editors see "\n" alone and no byte-order mark; saving puts both back.
  const { text, form } = splitTextForm(handedOff !== null ? await fetchHandedOffText(handedOff) : inline);
  const doc: ReadDocument = { path: actual, displayName: baseName(actual), format, content: text, ...form };
  if (BINARY_FORMATS.has(format)) {
    if (typeof raw.stream_token !== 'string' || raw.stream_token === '') throw new Error(STREAM_TOKEN_MISSING);
    doc.assetUrl = streamUrl(raw.stream_token);
  }
  const lastView = mapLastView(raw.last_view);
  if (lastView) doc.lastView = lastView;
  const viewMeta = parseViewMeta(raw.view_meta);
  if (viewMeta) doc.viewMeta = viewMeta;
  doc.lossy = raw.lossy === true;
  doc.encoding = typeof raw.encoding === 'string' ? raw.encoding : 'UTF-8';
  doc.fingerprint = { mtimeMs: numberOr0(raw.mtime_ms), size: numberOr0(raw.size) };
  return doc;
}

/** The file's current modification time and size; null when unknown. */
export async function fileFingerprint(path: string): Promise<Fingerprint | null> {
  if (!isDesktop()) return null;
  try {
    const raw = await invoke<unknown>('file_fingerprint', { path });
    if (!isRecord(raw)) return null;
    return { mtimeMs: numberOr0(raw.mtime_ms), size: numberOr0(raw.size) };
  } catch {
    return null;
  }
}

/** Writes text (laid out in `form`: CRLF breaks, a byte-order mark); answers the encoding actually written. Without `encoding` the backend chooses. */
export async function writeDocument(path: string, text: string, encoding?: string | null, form: TextForm = {}): Promise<string> {
  if (!isDesktop()) throw new Error(SAVING_NEEDS_DESKTOP);
  const content = applyTextForm(text, form);
  const args = encoding == null ? { path, content } : { path, content, encoding };
  const written = await invoke<unknown>('write_document', args);
  return typeof written === 'string' ? written : (encoding ?? 'UTF-8');
}

export async function writeDocumentBase64(path: string, bytes: Uint8Array | ArrayBuffer): Promise<void> {
  if (!isDesktop()) throw new Error(SAVING_NEEDS_DESKTOP);
  const view = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  await invoke('write_document_base64', { path, contentBase64: bytesToBase64(view) });
}

export async function listSiblingImages(path: string): Promise<string[]> {
  if (!isDesktop()) return [];
  try {
    return stringList(await invoke<unknown>('list_sibling_images', { path }));
  } catch {
    return [];
  }
}

export async function watchFiles(paths: string[]): Promise<void> {
  if (!isDesktop()) return;
  await invoke('watch_files', { paths });
}

/** Gives up the grant of a path; a failure changes nothing the UI could act on. */
export async function revokePath(path: string): Promise<void> {
  if (!isDesktop()) return;
  try {
    await invoke('revoke_path', { path });
  } catch {
    // Nothing to do: the grant ends with the process anyway.
  }
}

// ---------------------------------------------------------------------------
// Relative assets of HTML documents

export interface AssetData {
  mime: string;
  base64: string;
}

/** Arguments of the relative-file commands; a missing root is sent as null. */
function relativeArgs(docPath: string, rel: string, rootPath?: string | null) {
  return { docPath, rel, rootPath: rootPath ?? null };
}

export async function readRelativeAsset(docPath: string, rel: string, rootPath?: string | null): Promise<AssetData | null> {
  if (!isDesktop()) return null;
  try {
    const raw = await invoke<unknown>('read_relative_asset', relativeArgs(docPath, rel, rootPath));
    if (!isRecord(raw) || typeof raw.mime !== 'string' || typeof raw.base64 !== 'string') return null;
    return { mime: raw.mime, base64: raw.base64 };
  } catch {
    return null;
  }
}

export async function readRelativeScript(docPath: string, rel: string, rootPath?: string | null): Promise<string | null> {
  if (!isDesktop()) return null;
  try {
    return stringOrNull(await invoke<unknown>('read_relative_script', relativeArgs(docPath, rel, rootPath)));
  } catch {
    return null;
  }
}

export async function grantRelativeFile(docPath: string, rel: string, rootPath?: string | null): Promise<string | null> {
  if (!isDesktop()) return null;
  try {
    return stringOrNull(await invoke<unknown>('grant_relative_file', relativeArgs(docPath, rel, rootPath)));
  } catch {
    return null;
  }
}

// ---------------------------------------------------------------------------
// Open paths, dialogs and grants

/** Paths that reached the app before the UI was ready (command line, open events). */
export async function initialOpenPaths(): Promise<string[]> {
  if (!isDesktop()) return [];
  return stringList(await invoke<unknown>('initial_open_paths'));
}

export async function openFileDialog(): Promise<string | null> {
  if (!isDesktop()) {
    console.warn('[tessel] the open dialog needs the desktop app');
    return null;
  }
  return stringOrNull(await invoke<unknown>('open_file_dialog'));
}

export async function saveFileDialog(defaultName: string, format: string): Promise<string | null> {
  if (!isDesktop()) return null;
  return stringOrNull(await invoke<unknown>('save_file_dialog', { defaultName, format }));
}

export async function grantKnownFileToken(token: string): Promise<string | null> {
  if (!isDesktop()) return null;
  return stringOrNull(await invoke<unknown>('grant_known_file_token', { token }));
}

export async function openLinkedDocument(target: string, from?: string | null): Promise<string | null> {
  if (!isDesktop()) return null;
  return stringOrNull(await invoke<unknown>('open_linked_document', { target, from: from ?? null }));
}

export async function regrantSavedTarget(path: string): Promise<string | null> {
  if (!isDesktop()) return null;
  return stringOrNull(await invoke<unknown>('regrant_saved_target', { path }));
}

// ---------------------------------------------------------------------------
// The desktop around the app

export async function openExternal(url: string): Promise<void> {
  const target = normalizeExternalUrl(url);
  if (!isDesktop()) {
    window.open(target, '_blank', 'noopener');
    return;
  }
  await invoke('open_external', { url: target });
}

export async function editImageExternal(path: string): Promise<void> {
  if (!isDesktop()) return;
  await invoke('edit_image_external', { path });
}

export async function revealInFileExplorer(path: string): Promise<void> {
  if (!isDesktop()) return;
  await invoke('reveal_in_file_explorer', { path });
}

export async function openDevtools(): Promise<void> {
  if (!isDesktop()) return;
  try {
    await invoke('open_devtools');
  } catch {
    // Developer tools are a convenience; nothing to report.
  }
}

/** True when the print dialog opened. */
export async function printCurrentWebview(): Promise<boolean> {
  if (!isDesktop()) return false;
  try {
    await invoke('print_current_webview');
    return true;
  } catch {
    return false;
  }
}

export type ClipboardContent =
  | { kind: 'files'; paths: string[] }
  | { kind: 'image'; path: string }
  | { kind: 'text'; text: string }
  | { kind: 'empty' };

const EMPTY_CLIPBOARD: ClipboardContent = { kind: 'empty' };

function clipboardContent(raw: unknown): ClipboardContent {
  if (!isRecord(raw)) return EMPTY_CLIPBOARD;
  switch (raw.kind) {
    case 'files':
      return Array.isArray(raw.paths) ? { kind: 'files', paths: stringList(raw.paths) } : EMPTY_CLIPBOARD;
    case 'image':
      return typeof raw.path === 'string' ? { kind: 'image', path: raw.path } : EMPTY_CLIPBOARD;
    case 'text':
      return typeof raw.text === 'string' ? { kind: 'text', text: raw.text } : EMPTY_CLIPBOARD;
    default:
      return EMPTY_CLIPBOARD;
  }
}

export async function readClipboardContent(): Promise<ClipboardContent> {
  if (!isDesktop()) return EMPTY_CLIPBOARD;
  try {
    return clipboardContent(await invoke<unknown>('read_clipboard_content'));
  } catch {
    return EMPTY_CLIPBOARD;
  }
}

export async function setWindowCollapsed(collapsed: boolean): Promise<void> {
  if (!isDesktop()) return;
  try {
    await invoke('set_window_collapsed', { collapsed });
  } catch {
    // The window buttons stay where they were; nothing else depends on it.
  }
}

export async function listSystemFonts(): Promise<string[]> {
  if (!isDesktop()) return [];
  return stringList(await invoke<unknown>('list_system_fonts'));
}

// ---------------------------------------------------------------------------
// Session, setup recovery and settings

/** One open tab: its path and whether it is the active one. */
export type SessionTab = [path: string, isActive: boolean];

export async function saveSession(tabs: SessionTab[]): Promise<void> {
  if (!isDesktop()) return;
  await invoke('save_session', { tabs });
}

export async function loadSession(): Promise<SessionTab[]> {
  if (!isDesktop()) return [];
  const raw = await invoke<unknown>('load_session');
  if (!Array.isArray(raw)) return [];
  return raw.filter(
    (tab): tab is SessionTab => Array.isArray(tab) && typeof tab[0] === 'string' && typeof tab[1] === 'boolean',
  );
}

export async function clearSession(): Promise<void> {
  if (!isDesktop()) return;
  await invoke('clear_session');
}

export async function saveSetupRecovery(snapshot: string): Promise<void> {
  if (!isDesktop()) return;
  await invoke('save_setup_recovery', { snapshot });
}

export async function loadSetupRecovery(): Promise<string | null> {
  if (!isDesktop()) return null;
  return stringOrNull(await invoke<unknown>('load_setup_recovery'));
}

export async function clearSetupRecovery(): Promise<void> {
  if (!isDesktop()) return;
  await invoke('clear_setup_recovery');
}

/** Whether a setup-recovery flow holds the window hidden; a failure counts as no. */
export async function isSetupRestoreActive(): Promise<boolean> {
  if (!isDesktop()) return false;
  try {
    return (await invoke<unknown>('is_setup_restore_active')) === true;
  } catch {
    return false;
  }
}

export async function settingsGet(key: string): Promise<string | null> {
  if (!isDesktop()) return null;
  try {
    return stringOrNull(await invoke<unknown>('settings_get', { key }));
  } catch {
    return null;
  }
}

export async function settingsSet(key: string, value: string): Promise<void> {
  if (!isDesktop()) return;
  try {
    await invoke('settings_set', { key, value });
  } catch {
    // Local storage still holds the value; the backend copy catches up on the next write.
  }
}

// ---------------------------------------------------------------------------
// Recent and pinned files, view state

export interface RecentFile {
  /** The stored path; it opens through `grantKnownFileToken` or a fresh grant. */
  token: string;
  displayName: string;
  format: DocumentFormat;
}

export const RECENT_LIMIT = 20;

export async function listRecent(): Promise<RecentFile[]> {
  if (!isDesktop()) return [];
  const raw = await invoke<unknown>('list_recent', { limit: RECENT_LIMIT });
  if (!Array.isArray(raw)) return [];
  return raw.filter(isRecord).flatMap((row) => {
    if (typeof row.path !== 'string') return [];
    const name = typeof row.display_name === 'string' ? row.display_name : baseName(row.path);
    const format = typeof row.format === 'string' ? (row.format as DocumentFormat) : detectFormat(row.path);
    return [{ token: row.path, displayName: name, format }];
  });
}

export async function clearRecent(): Promise<void> {
  if (!isDesktop()) return;
  await invoke('clear_recent');
}

function pathRecord(path: string): { path: string; displayName: string; format: DetectedFormat } {
  return { path, displayName: displayName(path), format: detectFormat(path) };
}

export async function recordRecent(path: string): Promise<void> {
  if (!isDesktop()) return;
  await invoke('record_recent', pathRecord(path));
}

/** True when the path is pinned after the call. */
export async function togglePin(path: string): Promise<boolean> {
  if (!isDesktop()) return false;
  return (await invoke<unknown>('toggle_pin', pathRecord(path))) === true;
}

export async function isPinnedPath(path: string): Promise<boolean> {
  if (!isDesktop()) return false;
  return (await invoke<unknown>('is_pinned_path', { path })) === true;
}

export async function saveViewState(path: string, lastView: ViewMode, viewMeta?: object | null): Promise<void> {
  if (!isDesktop()) return;
  await invoke('save_view_state', { path, lastView, viewMeta: viewMeta == null ? null : JSON.stringify(viewMeta) });
}

// ---------------------------------------------------------------------------
// Events

/** Writes the backend's drag-and-drop trace to the console; returns the unsubscribe function. */
export function listenDropDebug(): Promise<() => void> {
  return listen<unknown>('drop-debug', (payload) => console.debug('[tessel][dragdrop]', payload));
}

let windowOpenOverridden = false;

/**
 * Sends pages' and panes' `window.open` calls to the user's browser instead of
 * a new webview window. Only blank windows (which scripts use as scratch
 * documents) still open as before. Outside the desktop app nothing changes.
 */
export function installWindowOpenOverride(): void {
  if (windowOpenOverridden || !isDesktop()) return;
  windowOpenOverridden = true;
  const original = window.open.bind(window);
  window.open = (url?: string | URL, target?: string, features?: string): WindowProxy | null => {
    const text = url === undefined ? '' : String(url);
    if (text === '' || text === 'about:blank') return original(url, target, features);
    openExternal(text).catch(() => {
      // Blocked or failed links just do not open.
    });
    return null;
  };
}

// ---------------------------------------------------------------------------
// The shell's window, process and updater calls

export interface UpdateInfo {
  version: string;
  tier: string;
  notes: string;
  date: string;
}

export type UpdateProgress = (downloaded: number, total: number | null) => void;

/** The newer release the updater found, or null when there is none. */
export async function checkForUpdate(): Promise<UpdateInfo | null> {
  if (!isDesktop()) return null;
  const raw = await shellCall<unknown>('update_check');
  if (!isRecord(raw)) return null;
  const text = (value: unknown) => (typeof value === 'string' ? value : '');
  return { version: text(raw.version), tier: text(raw.tier), notes: text(raw.notes), date: text(raw.date) };
}

/** Downloads, verifies and installs the update, reporting progress while it runs. */
export async function installUpdate(onProgress: UpdateProgress): Promise<void> {
  if (!isDesktop()) throw new Error(DESKTOP_ONLY);
  const unlisten = await listen<unknown>('update-progress', (payload) => {
    if (!isRecord(payload) || typeof payload.downloaded !== 'number') return;
    onProgress(payload.downloaded, typeof payload.total === 'number' ? payload.total : null);
  });
  try {
    await shellCall('update_install');
  } finally {
    unlisten();
  }
}

export async function relaunchApp(): Promise<void> {
  if (!isDesktop()) return;
  await shellCall('relaunch');
}

export async function exitApp(code = 0): Promise<void> {
  if (!isDesktop()) return;
  await shellCall('exit', { code });
}

export async function showMessageBox(title: string, message: string): Promise<void> {
  if (!isDesktop()) return;
  await shellCall('message_box', { title, message });
}

export async function isWindowMaximized(): Promise<boolean> {
  if (!isDesktop()) return false;
  try {
    return (await shellCall<unknown>('is_maximized')) === true;
  } catch {
    return false;
  }
}

/** Window buttons: a failure leaves the window as it was, which the user sees. */
async function windowCall(name: ShellCallName, args?: object): Promise<void> {
  if (!isDesktop()) return;
  try {
    await shellCall(name, args);
  } catch (err) {
    console.error(`[tessel] ${name} failed`, err);
  }
}

export function minimizeWindow(): Promise<void> {
  return windowCall('minimize');
}

export function toggleMaximizeWindow(): Promise<void> {
  return windowCall('toggle_maximize');
}

export function closeWindow(): Promise<void> {
  return windowCall('close');
}

/**
 * While guarded, a request to close the window (its close button, the window manager, the page's
 * own Close) arrives as the event "close-requested" instead of closing it: the page answers with
 * `closeAnswered()` once it has taken the request in hand (at once; the shell closes the window
 * anyway when a request stays unanswered for seconds), and closes for real with `destroyWindow()`.
 */
export function guardWindowClose(enabled: boolean): Promise<void> {
  return windowCall('guard_close', { enabled });
}

export function closeAnswered(): Promise<void> {
  return windowCall('close_answered');
}

export function destroyWindow(): Promise<void> {
  return windowCall('destroy_window');
}

/** Calls `handler` for each request to close the window while the close is guarded. */
export function listenCloseRequested(handler: () => void): Promise<() => void> {
  return listen('close-requested', () => handler());
}

/** Starts moving the window with the pointer; `button` is the DOM mouse button that is down. */
export function startWindowDrag(button = 0): Promise<void> {
  return windowCall('start_drag', { button });
}
