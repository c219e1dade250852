import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, removeFakeShell } from './testShell';

type Diagnostics = typeof import('./diagnostics');
let diag: Diagnostics;
const added: [string, EventListenerOrEventListenerObject][] = [];

beforeEach(async () => {
  vi.resetModules();
  localStorage.clear();
  diag = await import('./diagnostics');
  vi.spyOn(console, 'info').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
  const addEventListener = window.addEventListener.bind(window);
  vi.spyOn(window, 'addEventListener').mockImplementation((type, listener, options) => {
    added.push([type, listener]);
    addEventListener(type, listener, options);
  });
});

afterEach(async () => {
  // Calls still on their way to the shell must not reach the next test's shell.
  await vi.dynamicImportSettled();
  for (const [type, listener] of added.splice(0)) window.removeEventListener(type, listener);
  vi.useRealTimers();
  removeFakeShell();
  localStorage.clear();
});

/** Runs the timers, then lets the bridge finish loading the shell API and the calls it queued. */
async function advance(ms: number): Promise<void> {
  await vi.advanceTimersByTimeAsync(ms);
  await vi.dynamicImportSettled();
  await vi.advanceTimersByTimeAsync(0);
}

type Sent = { events: Record<string, unknown>[] };

/** The batches the backend received through corda_logs_write. */
function writes(shell: ReturnType<typeof installFakeShell>): Record<string, unknown>[][] {
  return shell.invoke.mock.calls.filter(([command]) => command === 'corda_logs_write').map(([, args]) => (args as Sent).events);
}

describe('the ring', () => {
  it('keeps the newest 80 entries, oldest first', () => {
    for (let i = 0; i < 100; i++) diag.logEvent(`step:${i}`);
    const entries = diag.getDiagnostics();
    expect(entries).toHaveLength(80);
    expect(entries[0]!.msg).toBe('step:20');
    expect(entries[79]!.msg).toBe('step:99');
    expect(JSON.parse(localStorage.getItem('tl.diagnostics')!)).toHaveLength(80);
  });

  it('stores time, kind, message and detail only when given', () => {
    vi.useFakeTimers({ now: new Date('2026-03-04T05:06:07.089Z') });
    diag.logEvent('open:start');
    diag.logError('open:error', 'file not found: /a.md');
    expect(diag.getDiagnostics()).toEqual([
      { t: '2026-03-04T05:06:07.089Z', kind: 'event', msg: 'open:start' },
      { t: '2026-03-04T05:06:07.089Z', kind: 'error', msg: 'open:error', detail: 'file not found: /a.md' },
    ]);
  });

  it('drops a repeat of the same kind and message within one second', () => {
    vi.useFakeTimers({ now: 0 });
    diag.logError('boom');
    vi.advanceTimersByTime(500);
    diag.logError('boom', 'other detail');
    vi.advanceTimersByTime(499);
    diag.logError('boom');
    diag.logEvent('boom');
    diag.logError('boom');
    vi.advanceTimersByTime(1000);
    diag.logError('boom');
    expect(diag.getDiagnostics().map((e) => `${e.kind}:${e.msg}`)).toEqual([
      'error:boom',
      'event:boom',
      'error:boom',
      'error:boom',
    ]);
    expect(console.error).toHaveBeenCalledTimes(3);
  });

  it('does not take an entry for a repeat when the clock was set back', () => {
    vi.useFakeTimers({ now: 10_000 });
    diag.logEvent('tick');
    vi.setSystemTime(5_000);
    diag.logEvent('tick');
    expect(diag.getDiagnostics()).toHaveLength(2);
  });

  it('reads the legacy key while the new one is missing, and every write removes it', () => {
    const old = [{ t: '2025-01-01T00:00:00.000Z', kind: 'load', msg: 'loaded /' }];
    localStorage.setItem('tl.telemetry', JSON.stringify(old));
    expect(diag.getDiagnostics()).toEqual(old);
    diag.logEvent('app:hidden-deferred');
    expect(localStorage.getItem('tl.telemetry')).toBeNull();
    expect(diag.getDiagnostics().map((e) => e.msg)).toEqual(['loaded /', 'app:hidden-deferred']);
  });

  it('prefers the new key and clears both', () => {
    localStorage.setItem('tl.telemetry', JSON.stringify([{ t: 'x', kind: 'load', msg: 'old' }]));
    localStorage.setItem('tl.diagnostics', JSON.stringify([{ t: 'y', kind: 'event', msg: 'new' }]));
    expect(diag.getDiagnostics().map((e) => e.msg)).toEqual(['new']);
    diag.clearDiagnostics();
    expect(diag.getDiagnostics()).toEqual([]);
    expect(localStorage.getItem('tl.telemetry')).toBeNull();
  });

  it.each(['{not json', '{"a":1}', '[1, null, {"t":"x"}]'])('counts the unreadable ring %j as empty', (text) => {
    localStorage.setItem('tl.diagnostics', text);
    expect(diag.getDiagnostics()).toEqual([]);
    diag.logEvent('after');
    expect(diag.getDiagnostics().map((e) => e.msg)).toEqual(['after']);
  });

  it('survives storage that refuses writes', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    expect(() => diag.logError('x')).not.toThrow();
    expect(console.error).toHaveBeenCalledWith('[tl]', 'error', 'x');
  });

  it('formats timings as "<detail>; <ms>ms"', () => {
    vi.spyOn(performance, 'now').mockReturnValue(1250.4);
    diag.logPerf('open:ready', 1000, 'pdf');
    diag.logPerf('save:text', 2000);
    expect(diag.getDiagnostics().map((e) => e.detail)).toEqual(['pdf; 250ms', '0ms']);
  });

  it.each([
    ['pdf; 250ms', 250],
    ['12.5ms', 12.5],
    ['ms', 0],
    ['250 ms', 0],
    [undefined, 0],
    ['took 3ms then', 0],
  ])('reads the duration of %j as %j', (detail, ms) => {
    expect(diag.durationOf(detail)).toBe(ms);
  });
});

describe('turned off', () => {
  it.each([
    ['{"diagnostics":false}', false],
    ['{"diagnostics":true}', true],
    ['{"theme":"dark"}', true],
    ['not json', true],
    ['null', true],
  ])('settings %s mean enabled = %j', (text, enabled) => {
    localStorage.setItem('tl.settings.v1', text);
    expect(diag.diagnosticsEnabled()).toBe(enabled);
  });

  it('stores and sends nothing, but errors still reach the console', async () => {
    vi.useFakeTimers();
    const shell = installFakeShell({ corda_logs_write: () => null });
    localStorage.setItem('tl.settings.v1', '{"diagnostics":false}');
    diag.logEvent('open:start');
    diag.logError('open:error', 'denied');
    await advance(1000);
    expect(localStorage.getItem('tl.diagnostics')).toBeNull();
    expect(shell.invoke).not.toHaveBeenCalled();
    expect(console.error).toHaveBeenCalledWith('[tl]', 'error', 'open:error', 'denied');
  });
});

describe('forwarding to the backend log', () => {
  it('sends each kind with its level, event name and the renderer fields', async () => {
    vi.useFakeTimers({ now: 5000 });
    vi.spyOn(performance, 'now').mockReturnValue(40);
    const shell = installFakeShell({ corda_logs_write: () => null });
    diag.logEvent('open:start', 'content of the document');
    diag.logError('open:error', '/home/u/secret.md');
    diag.logPerf('app:shown', 0);
    expect(shell.invoke).not.toHaveBeenCalled();
    await advance(250);
    expect(writes(shell)).toEqual([
      [
        { schema_version: 1, ts_ms: 5000, level: 'info', event: 'renderer_event', kind: 'event', surface: 'renderer', name: 'open:start' },
        { schema_version: 1, ts_ms: 5000, level: 'error', event: 'renderer_error', kind: 'error', surface: 'renderer', name: 'open:error' },
        { schema_version: 1, ts_ms: 5000, level: 'info', event: 'renderer_perf', kind: 'perf', surface: 'renderer', name: 'app:shown', duration_ms: 40 },
      ],
    ]);
  });

  it('sends one event for three identical errors within a second', async () => {
    vi.useFakeTimers();
    const shell = installFakeShell({ corda_logs_write: () => null });
    for (let i = 0; i < 3; i++) diag.logError('print:failed');
    await advance(250);
    expect(writes(shell).flat()).toHaveLength(1);
    expect(diag.getDiagnostics()).toHaveLength(1);
  });

  it('flushes pending events before collecting, and indents what the backend collected', async () => {
    vi.useFakeTimers();
    const shell = installFakeShell({ corda_logs_write: () => null, corda_logs_collect: () => ({ files: [], app: 'Tessel' }) });
    diag.logEvent('save:start');
    const text = await diag.collectDiagnosticsText();
    expect(text).toBe(JSON.stringify({ files: [], app: 'Tessel' }, null, 2));
    expect(shell.invoke.mock.calls.map(([command]) => command)).toEqual(['corda_logs_write', 'corda_logs_collect']);
  });

  it('collects the ring outside the desktop app', async () => {
    diag.logEvent('open:start');
    await expect(diag.collectDiagnosticsText()).resolves.toBe(JSON.stringify(diag.getDiagnostics(), null, 2));
    expect(diag.diagnosticsText()).toContain('\n  {\n    "t": ');
  });

  it('clears the ring and the backend log, dropping what was still buffered', async () => {
    vi.useFakeTimers();
    const shell = installFakeShell({ corda_logs_write: () => null, corda_logs_clear: () => null });
    diag.logEvent('open:start');
    await diag.clearAllDiagnostics();
    await advance(1000);
    expect(diag.getDiagnostics()).toEqual([]);
    expect(shell.invoke.mock.calls).toEqual([['corda_logs_clear']]);
  });
});

describe('installDiagnostics', () => {
  it('records the load once, listens for errors and defines the console globals', async () => {
    history.replaceState(null, '', '/index.html?restore=1');
    diag.installDiagnostics();
    diag.installDiagnostics();
    window.dispatchEvent(new ErrorEvent('error', { message: 'x is undefined', filename: 'app.js', lineno: 3, colno: 9 }));
    window.dispatchEvent(new ErrorEvent('error', {}));
    const rejection = (reason: unknown) =>
      new PromiseRejectionEvent('unhandledrejection', { promise: Promise.resolve(), reason });
    window.dispatchEvent(rejection({ code: 'io', message: 'disk gone' }));
    window.dispatchEvent(rejection(undefined));
    expect(diag.getDiagnostics().map(({ kind, msg, detail }) => [kind, msg, detail])).toEqual([
      ['load', 'loaded /index.html?restore=1', undefined],
      ['error', 'x is undefined', 'app.js:3:9'],
      ['error', 'error', ':0:0'],
      ['rejection', 'disk gone', undefined],
      ['rejection', 'unknown', undefined],
    ]);
    expect(window.tlDiagnostics!()).toEqual(diag.getDiagnostics());
    expect(window.tlTelemetryText!()).toBe(diag.diagnosticsText());
    window.tlClearTelemetry!();
    expect(window.tlDiagnostics!()).toEqual([]);
    expect(window.tlClearDiagnostics).toBe(diag.clearDiagnostics);
    history.replaceState(null, '', '/');
  });
});

describe('markSinceStart', () => {
  it('measures from the bundle start mark, and records nothing without one', () => {
    performance.clearMarks();
    diag.markSinceStart('app:shown');
    expect(diag.getDiagnostics()).toEqual([]);
    diag.markBundleStart();
    diag.markSinceStart('app:shown');
    const [entry] = diag.getDiagnostics();
    expect(entry).toMatchObject({ kind: 'perf', msg: 'app:shown' });
    expect(entry!.detail).toMatch(/^\d+ms$/);
  });
});

describe('createLogClient', () => {
  function client(options: Partial<Parameters<Diagnostics['createLogClient']>[0]> = {}) {
    const invoke = vi.fn(async (_command: string, _args?: object): Promise<unknown> => null);
    let clock = 100;
    const log = diag.createLogClient({
      invoke,
      allowedFields: ['kind', 'name', 'items', 'nested', 'token_count', 'Message', 'level', 'my_secret_id'],
      now: () => clock++,
      ...options,
    });
    const sent = () => invoke.mock.calls.filter(([c]) => c === 'corda_logs_write').map(([, a]) => (a as Sent).events);
    return { log, invoke, sent };
  }

  it('batches events until the flush interval has passed', async () => {
    vi.useFakeTimers();
    const { log, sent } = client();
    log.info('a');
    log.warn('b');
    await vi.advanceTimersByTimeAsync(249);
    expect(sent()).toEqual([]);
    log.debug('c');
    await vi.advanceTimersByTimeAsync(1);
    expect(sent()).toEqual([
      [
        { schema_version: 1, ts_ms: 100, level: 'info', event: 'a' },
        { schema_version: 1, ts_ms: 101, level: 'warn', event: 'b' },
        { schema_version: 1, ts_ms: 102, level: 'debug', event: 'c' },
      ],
    ]);
    await vi.advanceTimersByTimeAsync(1000);
    expect(sent()).toHaveLength(1);
  });

  it('keeps only allowed fields that are not refused, cut to size', () => {
    const { log, sent } = client({ flushIntervalMs: 0 });
    log.error('e', {
      kind: 'x'.repeat(250),
      name: null,
      token_count: 3,
      Message: 'hi',
      level: 'debug',
      my_secret_id: 'k',
      other: 'not allowed',
      items: [...Array.from({ length: 20 }, (_, i) => i), () => 1],
      nested: { kind: true, content: 'doc text', deeper: { name: 'n' }, name: undefined },
    });
    void log.flush();
    expect(sent()[0]).toEqual([
      {
        schema_version: 1,
        ts_ms: 100,
        level: 'error',
        event: 'e',
        kind: 'x'.repeat(200),
        name: null,
        items: Array.from({ length: 16 }, (_, i) => i),
        nested: { kind: true },
      },
    ]);
  });

  it('drops array elements that clean to nothing and never splits a character', () => {
    const allowed = new Set(['items', 'name']);
    expect(diag.cleanFields({ items: ['a', undefined, Symbol('s'), [1, () => 2]] }, allowed)).toEqual({ items: ['a', [1]] });
    expect(diag.cleanFields({ name: `${'a'.repeat(199)}😀` }, allowed)).toEqual({ name: `${'a'.repeat(199)}😀` });
    expect(diag.cleanFields({ name: `${'a'.repeat(200)}😀` }, allowed)).toEqual({ name: 'a'.repeat(200) });
  });

  it.each([
    ['open:start', 'open:start'],
    ['  renderer.load-2  ', 'renderer.load-2'],
    ['has space', 'invalid_event_name'],
    ['', 'invalid_event_name'],
    ['ünïcode', 'invalid_event_name'],
    ['a'.repeat(120), 'a'.repeat(96)],
    [`${'a'.repeat(95)} b`, 'invalid_event_name'],
  ])('cleanName(%j) is %j', (name, clean) => {
    expect(diag.cleanName(name)).toBe(clean);
  });

  it('reports events dropped from a full buffer first, then the newest', async () => {
    const { log, sent } = client({ flushIntervalMs: 0 });
    for (let i = 0; i < 300; i++) log.info(`e${i}`);
    await log.flush();
    const [batch] = sent();
    expect(batch).toHaveLength(257);
    expect(batch![0]).toEqual({ schema_version: 1, ts_ms: 400, level: 'warn', event: 'logs_dropped', dropped_count: 44 });
    expect(batch![1]!.event).toBe('e44');
    expect(batch![256]!.event).toBe('e299');
    await log.flush();
    expect(sent()).toHaveLength(1);
  });

  it('runs one flush at a time and sends what arrived meanwhile in a follow-up batch', async () => {
    vi.useFakeTimers();
    const { log, invoke, sent } = client();
    let release!: () => void;
    invoke.mockImplementationOnce(() => new Promise((resolve) => (release = () => resolve(null))));
    log.info('first');
    const running = log.flush();
    expect(log.flush()).toBe(running);
    log.info('second');
    await vi.advanceTimersByTimeAsync(1000);
    expect(sent()).toHaveLength(1);
    release();
    await running;
    await vi.advanceTimersByTimeAsync(250);
    expect(sent().map((batch) => batch.map((e) => e.event))).toEqual([['first'], ['second']]);
  });

  it('loses a batch the backend refused, without retrying or rejecting', async () => {
    const { log, invoke, sent } = client({ flushIntervalMs: 0 });
    invoke.mockRejectedValueOnce('refused');
    log.info('lost');
    await expect(log.flush()).resolves.toBeUndefined();
    log.info('kept');
    await log.flush();
    expect(sent().map((batch) => batch.map((e) => e.event))).toEqual([['lost'], ['kept']]);
  });

  it('keeps at least one event when the buffer size is below one', async () => {
    const { log, sent } = client({ flushIntervalMs: 0, maxBufferedEvents: 0 });
    log.info('a');
    log.info('b');
    await log.flush();
    expect(sent()[0]!.map((e) => [e.event, e.dropped_count])).toEqual([
      ['logs_dropped', 1],
      ['b', undefined],
    ]);
  });

  it('collects after flushing, and clear forgets the buffer and the drop count', async () => {
    vi.useFakeTimers();
    const { log, invoke } = client({ maxBufferedEvents: 1 });
    invoke.mockImplementation(async (command: string) => (command === 'corda_logs_collect' ? { ok: 1 } : null));
    log.info('a');
    await expect(log.collectDiagnostics()).resolves.toEqual({ ok: 1 });
    log.info('b');
    log.info('c');
    await log.clear();
    await vi.advanceTimersByTimeAsync(1000);
    await log.flush();
    expect(invoke.mock.calls.map(([command]) => command)).toEqual(['corda_logs_write', 'corda_logs_collect', 'corda_logs_clear']);
  });
});
