import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, removeFakeShell } from './testShell';

type Bridge = typeof import('./bridge');
let bridge: Bridge;

beforeEach(async () => {
  vi.resetModules();
  bridge = await import('./bridge');
});

afterEach(removeFakeShell);

describe('outside the desktop app', () => {
  it('answers the outside values without a shell', async () => {
    expect(bridge.isDesktop()).toBe(false);
    await expect(bridge.initialOpenPaths()).resolves.toEqual([]);
    await expect(bridge.isSetupRestoreActive()).resolves.toBe(false);
    const unlisten = await bridge.listen('open-file', () => {});
    expect(() => unlisten()).not.toThrow();
    await expect(bridge.invoke('initial_open_paths')).rejects.toBeInstanceOf(Error);
    await expect(bridge.shellCall('show_window')).rejects.toBeInstanceOf(Error);
  });

  it('does not take a null bridge object for the shell', () => {
    (window as { tesselShell?: unknown }).tesselShell = null;
    expect(bridge.isDesktop()).toBe(false);
  });
});

describe('inside the desktop app', () => {
  it('passes command and arguments through exactly', async () => {
    const shell = installFakeShell({ read_document: () => ({ path: '/a.md' }), initial_open_paths: () => [] });
    const args = { path: '/a.md' };
    await expect(bridge.invoke('read_document', args)).resolves.toEqual({ path: '/a.md' });
    await bridge.initialOpenPaths();
    expect(shell.invoke.mock.calls).toEqual([['read_document', args], ['initial_open_paths']]);
    expect(shell.invoke.mock.calls[0]![1]).toBe(args);
  });

  it.each([
    ['a command failure', { code: 'not_found', message: 'File not found: /a.md' }],
    ['a shell error', 'unknown command: nope'],
  ])('rejects with %s unchanged', async (_kind, rejection) => {
    installFakeShell({
      nope: () => {
        throw rejection;
      },
    });
    await expect(bridge.invoke('nope')).rejects.toBe(rejection);
  });

  it('lets an initial_open_paths failure reach the caller and drops non-path entries', async () => {
    const failure = { code: 'internal', message: 'queue poisoned' };
    const shell = installFakeShell({
      initial_open_paths: () => {
        throw failure;
      },
    });
    await expect(bridge.initialOpenPaths()).rejects.toBe(failure);
    shell.invoke.mockResolvedValueOnce(['/a.md', 7, null, '/b.pdf']);
    await expect(bridge.initialOpenPaths()).resolves.toEqual(['/a.md', '/b.pdf']);
  });

  it.each([
    [true, true],
    [false, false],
    ['yes', false],
    [null, false],
  ])('reads is_setup_restore_active %j as %j', async (answer, expected) => {
    installFakeShell({ is_setup_restore_active: () => answer });
    await expect(bridge.isSetupRestoreActive()).resolves.toBe(expected);
  });

  it('counts a failing is_setup_restore_active as not active', async () => {
    installFakeShell({});
    await expect(bridge.isSetupRestoreActive()).resolves.toBe(false);
  });

  it('delivers events until unlistened', async () => {
    const shell = installFakeShell();
    const seen: unknown[] = [];
    const unlisten = await bridge.listen('open-file', (payload) => seen.push(payload));
    shell.emit('open-file', '/a.md');
    unlisten();
    shell.emit('open-file', '/b.md');
    expect(seen).toEqual(['/a.md']);
    expect(shell.listenerCount('open-file')).toBe(0);
  });
});

describe('helpers', () => {
  it.each([
    ['/home/u/notes.md', 'notes.md'],
    ['C:\\Users\\u\\x.docx', 'x.docx'],
    ['plain.txt', 'plain.txt'],
    ['/dir/', ''],
  ])('baseName(%j) is %j', (path, name) => {
    expect(bridge.baseName(path)).toBe(name);
  });

  it.each([
    [new Error('boom'), 'boom'],
    ['plain text', 'plain text'],
    [{ code: 'not_found', message: 'File not found' }, 'File not found'],
    [{ error: 'bad' }, 'bad'],
    [{ code: 'io' }, 'io'],
    [{ n: 1 }, '{"n":1}'],
    [42, '42'],
  ])('errorMessage(%j) is %j', (err, text) => {
    expect(bridge.errorMessage(err)).toBe(text);
  });
});
