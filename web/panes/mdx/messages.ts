// The messages between the MDX pane and its preview frame. Both sides post to any origin (the
// frame's is opaque) and check the sender instead: the pane takes a message only from its frame's
// window, with its session id and the shape of its type; the frame only from its parent window.
import type { ModuleMap } from './compile';
import { errorKind, type MdxError } from './errors';

export const MDX_PREFIX = 'tessel:mdx-';

/** Type strings of the frame's runtime, written into its script. */
export const RUNTIME_TYPES = {
  compiled: `${MDX_PREFIX}compiled`,
  runtimeError: `${MDX_PREFIX}runtime-error`,
  height: `${MDX_PREFIX}height`,
} as const;

/** A message of the frame, once checked. */
export type FrameMessage =
  | { type: 'link'; href: string; newTab: boolean }
  | { type: 'find-result'; requestId: number; count: number; activeIndex: number }
  | { type: 'find-open' }
  | { type: 'runtime-error'; name: string; message: string; stack: string }
  | { type: 'height'; height: number }
  | { type: 'print-content'; html: string }
  | { type: 'compile-error'; error: MdxError };

/** A request of the pane to the frame. */
export type PaneRequest =
  | { type: 'compiled'; entryId: string; modules: ModuleMap }
  | { type: 'find'; requestId: number; query: string; matchCase: boolean; wholeWord: boolean }
  | { type: 'find-step'; requestId: number; delta: number }
  | { type: 'find-clear' }
  | { type: 'print' }
  | { type: 'apply-theme'; css: string };

const isNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);
const optional = <T>(value: unknown, test: (value: unknown) => value is T): boolean => value === undefined || value === null || test(value);
const isString = (value: unknown): value is string => typeof value === 'string';

/** The payload of a frame message as the pane acts on it; null when it is no message of this session. */
export function readFrameMessage(data: unknown, sessionId: string): FrameMessage | null {
  if (typeof data !== 'object' || data === null || Array.isArray(data)) return null;
  const raw = data as Record<string, unknown>;
  if (raw.sessionId !== sessionId || !isString(raw.type) || !raw.type.startsWith(MDX_PREFIX)) return null;
  switch (raw.type.slice(MDX_PREFIX.length)) {
    case 'link':
      if (!isString(raw.href) || !optional(raw.newTab, (value): value is boolean => typeof value === 'boolean')) return null;
      return { type: 'link', href: raw.href, newTab: raw.newTab === true };
    case 'find-result':
      return isNumber(raw.requestId) && isNumber(raw.count) && isNumber(raw.activeIndex)
        ? { type: 'find-result', requestId: raw.requestId, count: raw.count, activeIndex: raw.activeIndex }
        : null;
    case 'find-open':
      return { type: 'find-open' };
    case 'runtime-error':
      if (!isString(raw.message) || !optional(raw.name, isString) || !optional(raw.stack, isString)) return null;
      return { type: 'runtime-error', name: (raw.name as string | undefined) || 'MdxRuntimeError', message: raw.message, stack: (raw.stack as string | undefined) ?? '' };
    case 'height':
      return isNumber(raw.height) && raw.height >= 0 ? { type: 'height', height: raw.height } : null;
    case 'print-content':
      return isString(raw.html) ? { type: 'print-content', html: raw.html } : null;
    case 'compile-error': {
      if (!isString(raw.message) || !optional(raw.line, isNumber) || !optional(raw.column, isNumber)) return null;
      const error: MdxError = { kind: errorKind(raw.kind), message: raw.message };
      if (isNumber(raw.line)) error.line = raw.line;
      if (isNumber(raw.column)) error.column = raw.column;
      return { type: 'compile-error', error };
    }
    default:
      return null;
  }
}

/** The message event as a message of the pane's frame, or null. */
export function acceptFrameMessage(event: Pick<MessageEvent, 'source' | 'data'>, frame: Window | null | undefined, sessionId: string): FrameMessage | null {
  if (!frame || event.source !== frame) return null;
  return readFrameMessage(event.data, sessionId);
}

/** Posts a request to the frame, which checks that it came from its parent with the session id. */
export function sendToFrame(frame: Window | null | undefined, sessionId: string, request: PaneRequest): void {
  if (!frame) return;
  const { type, ...payload } = request;
  frame.postMessage({ ...payload, type: MDX_PREFIX + type, sessionId }, '*');
}

/** A session id: a random UUID where there is one, else "mdx-", the time and 8 random characters, in base 36. */
export function newSessionId(source: Pick<Crypto, 'randomUUID' | 'getRandomValues'> | null = globalThis.crypto ?? null): string {
  if (typeof source?.randomUUID === 'function') return source.randomUUID();
  const bytes = new Uint8Array(8);
  if (typeof source?.getRandomValues === 'function') source.getRandomValues(bytes);
  else for (let i = 0; i < bytes.length; i += 1) bytes[i] = Math.floor(Math.random() * 256);
  const random = [...bytes].map((byte) => (byte % 36).toString(36)).join('');
  return `mdx-${Date.now().toString(36)}-${random}`;
}
