// A stand-in for the native shell's bridge object, for tests.
import { vi } from 'vitest';
import type { TesselShell } from './globals';

type CommandHandler = (args?: object) => unknown;

export type FakeShell = ReturnType<typeof installFakeShell>;

/**
 * Installs `window.tesselShell` answering `commands`; an unknown command rejects
 * with plain text, as the real shell does.
 */
export function installFakeShell(commands: Record<string, CommandHandler> = {}) {
  const handlers = new Map<string, Set<(payload: unknown) => void>>();
  const invoke = vi.fn(async (command: string, args?: object) => {
    const handler = commands[command];
    if (!handler) throw `unknown command: ${command}`;
    return handler(args);
  });
  const listen = vi.fn((event: string, handler: (payload: unknown) => void) => {
    const set = handlers.get(event) ?? new Set();
    set.add(handler);
    handlers.set(event, set);
    return () => {
      set.delete(handler);
    };
  });
  const call = vi.fn(async (_name: string, _args?: object): Promise<unknown> => undefined);
  const shell: TesselShell = { invoke, listen, call, platform: 'linux' };
  window.tesselShell = shell;
  return {
    invoke,
    listen,
    call,
    emit(event: string, payload: unknown) {
      for (const handler of handlers.get(event) ?? []) handler(payload);
    },
    listenerCount(event: string) {
      return handlers.get(event)?.size ?? 0;
    },
    /** Names of the shell calls made so far, in order. */
    callNames() {
      return call.mock.calls.map(([name]) => name);
    },
  };
}

export function removeFakeShell(): void {
  delete window.tesselShell;
  delete window.__TESSEL_BARE__;
}
