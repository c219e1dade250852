// The front end's own diagnostic trail. Every entry goes to a short ring in
// local storage (readable even when the backend is unreachable) and, inside the
// desktop app, in batches to the backend's event log. Only a few short, named
// fields ever leave the page, so document text and secrets stay out of the log.
import { errorMessage, invoke, isDesktop } from './bridge';

export type DiagnosticKind = 'load' | 'event' | 'error' | 'rejection' | 'perf';

export interface DiagnosticEntry {
  /** ISO 8601 time. */
  t: string;
  kind: DiagnosticKind;
  msg: string;
  detail?: string;
}

export type LogLevel = 'trace' | 'debug' | 'info' | 'warn' | 'error';

export type LogFields = Record<string, unknown>;

/** One record of the backend's JSON-lines event log. */
export interface BackendEvent {
  schema_version: 1;
  ts_ms: number;
  level: LogLevel;
  event: string;
  [field: string]: unknown;
}

export const DIAGNOSTICS_KEY = 'tl.diagnostics';
/** Where older builds kept the ring; read only while the new key is missing. */
export const LEGACY_DIAGNOSTICS_KEY = 'tl.telemetry';
/** The local settings copy, read directly so recording never waits for the settings provider. */
export const SETTINGS_KEY = 'tl.settings.v1';
export const RING_LIMIT = 80;
/** The same kind and message again within this time is the same incident. */
export const DUPLICATE_WINDOW_MS = 1000;

/** Marked first thing when the bundle starts, so start-up steps can be measured from it. */
export const BUNDLE_START_MARK = 'app:bundle-start';

// ---------------------------------------------------------------------------
// Backend log client

export const MAX_EVENT_NAME = 96;
export const MAX_FIELD_TEXT = 200;
export const MAX_FIELD_ITEMS = 16;
export const INVALID_EVENT_NAME = 'invalid_event_name';

const RESERVED_FIELDS = new Set(['schema_version', 'ts_ms', 'level', 'event']);
const REFUSED_FIELDS = new Set([
  'api_key',
  'authorization',
  'body',
  'clipboard',
  'completion',
  'content',
  'cookie',
  'message',
  'password',
  'prompt',
  'recognized_text',
  'refresh_token',
  'transcript',
  'window_title',
]);
const REFUSED_PARTS = ['secret', 'password', 'api_key', 'token'];
const EVENT_NAME = /^[A-Za-z0-9_.:-]+$/;

/** The fields the front end's own events carry. */
export const RENDERER_FIELDS = ['kind', 'surface', 'duration_ms', 'name'] as const;

export interface LogClientOptions {
  invoke: (command: string, args?: object) => Promise<unknown>;
  allowedFields: Iterable<string>;
  maxBufferedEvents?: number;
  flushIntervalMs?: number;
  now?: () => number;
}

export interface LogClient {
  log(level: LogLevel, event: string, fields?: LogFields): void;
  trace(event: string, fields?: LogFields): void;
  debug(event: string, fields?: LogFields): void;
  info(event: string, fields?: LogFields): void;
  warn(event: string, fields?: LogFields): void;
  error(event: string, fields?: LogFields): void;
  flush(): Promise<void>;
  collectDiagnostics(): Promise<unknown>;
  clear(): Promise<void>;
}

/** Cuts by code point, so a cut never leaves half a surrogate pair (which the backend could not encode). */
function cut(text: string, max: number): string {
  if (text.length <= max) return text;
  return Array.from(text).slice(0, max).join('');
}

export function cleanName(name: string): string {
  const trimmed = cut(name.trim(), MAX_EVENT_NAME);
  return EVENT_NAME.test(trimmed) ? trimmed : INVALID_EVENT_NAME;
}

function isRefused(name: string): boolean {
  const lower = name.toLowerCase();
  return RESERVED_FIELDS.has(lower) || REFUSED_FIELDS.has(lower) || REFUSED_PARTS.some((part) => lower.includes(part));
}

function cleanValue(value: unknown, allowed: ReadonlySet<string>): unknown {
  if (value === null || typeof value === 'number' || typeof value === 'boolean') return value;
  if (typeof value === 'string') return cut(value, MAX_FIELD_TEXT);
  if (Array.isArray(value)) {
    return value
      .slice(0, MAX_FIELD_ITEMS)
      .map((item) => cleanValue(item, allowed))
      .filter((item) => item !== undefined);
  }
  if (typeof value === 'object') return cleanFields(value as LogFields, allowed);
  return undefined;
}

/** Keeps only allowed, non-refused fields, with texts and lists cut short. */
export function cleanFields(fields: LogFields | null | undefined, allowed: ReadonlySet<string>): LogFields {
  const clean: LogFields = {};
  if (!fields) return clean;
  for (const [name, value] of Object.entries(fields)) {
    if (!allowed.has(name) || isRefused(name)) continue;
    const kept = cleanValue(value, allowed);
    if (kept !== undefined) clean[name] = kept;
  }
  return clean;
}

export function createLogClient(options: LogClientOptions): LogClient {
  const allowed: ReadonlySet<string> = new Set(options.allowedFields);
  const maxBuffered = Math.max(1, Math.floor(options.maxBufferedEvents ?? 256));
  const interval = options.flushIntervalMs ?? 250;
  const now = options.now ?? Date.now;
  let buffer: BackendEvent[] = [];
  let dropped = 0;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let running: Promise<void> | null = null;

  function stopTimer(): void {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  }

  function schedule(): void {
    if (timer !== null || interval <= 0) return;
    timer = setTimeout(() => {
      timer = null;
      void flush();
    }, interval);
  }

  function log(level: LogLevel, event: string, fields?: LogFields): void {
    while (buffer.length >= maxBuffered) {
      buffer.shift();
      dropped += 1;
    }
    buffer.push({ schema_version: 1, ts_ms: now(), level, event: cleanName(event), ...cleanFields(fields, allowed) });
    schedule();
  }

  function flush(): Promise<void> {
    if (running) return running;
    stopTimer();
    if (buffer.length === 0 && dropped === 0) return Promise.resolve();
    const events = buffer;
    buffer = [];
    if (dropped > 0) {
      events.unshift({ schema_version: 1, ts_ms: now(), level: 'warn', event: 'logs_dropped', dropped_count: dropped });
      dropped = 0;
    }
    running = (async () => {
      try {
        await options.invoke('corda_logs_write', { events });
      } catch {
        // The log is best effort: a batch the backend refused is gone.
      } finally {
        running = null;
        if (buffer.length > 0 || dropped > 0) schedule();
      }
    })();
    return running;
  }

  return {
    log,
    trace: (event, fields) => log('trace', event, fields),
    debug: (event, fields) => log('debug', event, fields),
    info: (event, fields) => log('info', event, fields),
    warn: (event, fields) => log('warn', event, fields),
    error: (event, fields) => log('error', event, fields),
    flush,
    async collectDiagnostics() {
      await flush();
      return options.invoke('corda_logs_collect');
    },
    async clear() {
      stopTimer();
      buffer = [];
      dropped = 0;
      await options.invoke('corda_logs_clear');
    },
  };
}

let client: LogClient | null = null;

/** The page's backend log client, created on first use. */
function logClient(): LogClient {
  client ??= createLogClient({ invoke: (command, args) => invoke(command, args), allowedFields: RENDERER_FIELDS });
  return client;
}

// ---------------------------------------------------------------------------
// The ring

let lastKey: string | null = null;
let lastAt = 0;

function storage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

function parseRing(text: string | null): DiagnosticEntry[] {
  if (text === null) return [];
  try {
    const value: unknown = JSON.parse(text);
    return Array.isArray(value) ? value.filter(isEntry) : [];
  } catch {
    return [];
  }
}

function isEntry(value: unknown): value is DiagnosticEntry {
  if (typeof value !== 'object' || value === null) return false;
  const { t, kind, msg } = value as Record<string, unknown>;
  return typeof t === 'string' && typeof kind === 'string' && typeof msg === 'string';
}

/** The ring, oldest first; an unreadable ring counts as empty. */
export function getDiagnostics(): DiagnosticEntry[] {
  const store = storage();
  if (!store) return [];
  try {
    const text = store.getItem(DIAGNOSTICS_KEY);
    return parseRing(text ?? store.getItem(LEGACY_DIAGNOSTICS_KEY));
  } catch {
    return [];
  }
}

function writeRing(entries: DiagnosticEntry[]): void {
  const store = storage();
  if (!store) return;
  try {
    store.setItem(DIAGNOSTICS_KEY, JSON.stringify(entries));
    store.removeItem(LEGACY_DIAGNOSTICS_KEY);
  } catch {
    // Full or unavailable storage: the entry is lost locally.
  }
}

/** Recording is on unless the local settings copy says `diagnostics: false`. */
export function diagnosticsEnabled(): boolean {
  try {
    const text = storage()?.getItem(SETTINGS_KEY);
    if (text == null) return true;
    const settings: unknown = JSON.parse(text);
    return !(typeof settings === 'object' && settings !== null && (settings as { diagnostics?: unknown }).diagnostics === false);
  } catch {
    return true;
  }
}

/** The number in front of a trailing "ms", 0 when there is none. */
export function durationOf(detail: string | undefined): number {
  const match = detail === undefined ? null : /(\d+(?:\.\d+)?)ms$/.exec(detail);
  return match ? Number(match[1]) : 0;
}

function forward(entry: DiagnosticEntry): void {
  const fields: LogFields = { kind: entry.kind, surface: 'renderer', name: entry.msg };
  switch (entry.kind) {
    case 'error':
    case 'rejection':
      logClient().error('renderer_error', fields);
      break;
    case 'perf':
      logClient().info('renderer_perf', { ...fields, duration_ms: durationOf(entry.detail) });
      break;
    case 'load':
      logClient().info('renderer_load', fields);
      break;
    case 'event':
      logClient().info('renderer_event', fields);
      break;
  }
}

function record(kind: DiagnosticKind, msg: string, detail?: string): void {
  const key = `${kind}:${msg}`;
  const at = Date.now();
  // A clock set back does not make a new entry a repeat of an old one.
  if (key === lastKey && at >= lastAt && at - lastAt < DUPLICATE_WINDOW_MS) return;
  lastKey = key;
  lastAt = at;
  const entry: DiagnosticEntry = { t: new Date(at).toISOString(), kind, msg };
  if (detail !== undefined) entry.detail = detail;
  if (diagnosticsEnabled()) {
    if (isDesktop()) {
      try {
        forward(entry);
      } catch {
        // The ring still gets the entry.
      }
    }
    const ring = getDiagnostics();
    ring.push(entry);
    writeRing(ring.slice(-RING_LIMIT));
  }
  if (kind === 'error' || kind === 'rejection') {
    if (detail === undefined) console.error('[tl]', kind, msg);
    else console.error('[tl]', kind, msg, detail);
  } else if (import.meta.env.DEV) {
    // A development page shows its trail as it happens; release builds keep the console quiet.
    console.info(`[tessel] ${msg}${detail === undefined ? '' : `: ${detail}`}`);
  }
}

export function logEvent(name: string, detail?: string): void {
  record('event', name, detail);
}

export function logError(name: string, detail?: string): void {
  record('error', name, detail);
}

/** Records `name` with the time since `startMs` on the page's high-resolution clock. */
export function logPerf(name: string, startMs: number, detail?: string): void {
  const ms = Math.max(0, Math.round(performance.now() - startMs));
  record('perf', name, detail === undefined ? `${ms}ms` : `${detail}; ${ms}ms`);
}

export function markBundleStart(): void {
  try {
    performance.mark(BUNDLE_START_MARK);
  } catch {
    // Timing is best effort.
  }
}

/** Records how long `name` took since the bundle started; best effort. */
export function markSinceStart(name: string, detail?: string): void {
  let start: number;
  try {
    const marks = performance.getEntriesByName(BUNDLE_START_MARK, 'mark');
    const mark = marks[marks.length - 1];
    if (!mark) return; // No start mark (tests, bare pages): nothing to measure against.
    start = mark.startTime;
  } catch {
    return;
  }
  logPerf(name, start, detail);
}

/** The ring as indented JSON. */
export function diagnosticsText(): string {
  return JSON.stringify(getDiagnostics(), null, 2);
}

/** The text a user copies for support: the backend's collected log inside the app, the ring elsewhere. */
export async function collectDiagnosticsText(): Promise<string> {
  if (!isDesktop()) return diagnosticsText();
  return JSON.stringify(await logClient().collectDiagnostics(), null, 2);
}

export function clearDiagnostics(): void {
  lastKey = null;
  writeRing([]);
}

/** Empties the ring and, inside the app, the backend log. */
export async function clearAllDiagnostics(): Promise<void> {
  clearDiagnostics();
  if (isDesktop()) await logClient().clear();
}

// ---------------------------------------------------------------------------
// Installation

let installed = false;

function onError(event: ErrorEvent): void {
  const fromError = event.error instanceof Error ? event.error.message : '';
  const message = event.message || fromError || 'error';
  record('error', message, `${event.filename ?? ''}:${event.lineno ?? 0}:${event.colno ?? 0}`);
}

function onRejection(event: PromiseRejectionEvent): void {
  const reason: unknown = event.reason;
  record('rejection', reason === undefined || reason === null ? 'unknown' : errorMessage(reason));
}

/** Starts the trail for this page: the load entry, the error listeners and the console globals. Once per page. */
export function installDiagnostics(): void {
  if (installed) return;
  installed = true;
  record('load', `loaded ${window.location.pathname}${window.location.search}`);
  window.addEventListener('error', onError);
  window.addEventListener('unhandledrejection', onRejection);
  const globals = {
    tlDiagnostics: getDiagnostics,
    tlDiagnosticsText: diagnosticsText,
    tlClearDiagnostics: clearDiagnostics,
    tlTelemetry: getDiagnostics,
    tlTelemetryText: diagnosticsText,
    tlClearTelemetry: clearDiagnostics,
  };
  Object.assign(window, globals);
}
