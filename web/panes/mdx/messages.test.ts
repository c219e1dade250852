import { describe, expect, it, vi } from 'vitest';
import { acceptFrameMessage, newSessionId, readFrameMessage, sendToFrame } from './messages';

const S = 'session-1';
const T = 'tessel:mdx-';

describe('messages of the frame', () => {
  it.each([
    [{ type: `${T}link`, href: 'other.mdx' }, { type: 'link', href: 'other.mdx', newTab: false }],
    [{ type: `${T}link`, href: 'a.md', newTab: true }, { type: 'link', href: 'a.md', newTab: true }],
    [{ type: `${T}link`, href: 'a.md', newTab: 'yes' }, null],
    [{ type: `${T}link` }, null],
    [{ type: `${T}find-result`, requestId: 3, count: 2, activeIndex: 0 }, { type: 'find-result', requestId: 3, count: 2, activeIndex: 0 }],
    [{ type: `${T}find-result`, requestId: 3, count: '2', activeIndex: 0 }, null],
    [{ type: `${T}find-open` }, { type: 'find-open' }],
    [{ type: `${T}runtime-error`, name: 'EventHandlerError', message: 'boom', stack: 's' }, { type: 'runtime-error', name: 'EventHandlerError', message: 'boom', stack: 's' }],
    [{ type: `${T}runtime-error`, message: 'boom' }, { type: 'runtime-error', name: 'MdxRuntimeError', message: 'boom', stack: '' }],
    [{ type: `${T}runtime-error`, name: 7, message: 'boom' }, null],
    [{ type: `${T}height`, height: 640 }, { type: 'height', height: 640 }],
    [{ type: `${T}height`, height: Number.NaN }, null],
    [{ type: `${T}print-content`, html: '<p>x</p>' }, { type: 'print-content', html: '<p>x</p>' }],
    [{ type: `${T}print-content`, html: {} }, null],
    [
      { type: `${T}compile-error`, kind: 'bare-import', message: 'no', line: 2, column: null },
      { type: 'compile-error', error: { kind: 'bare-import', message: 'no', line: 2 } },
    ],
    [{ type: `${T}compile-error`, kind: 'made-up', message: 'no' }, { type: 'compile-error', error: { kind: 'internal', message: 'no' } }],
    [{ type: `${T}compiled`, entryId: 'x', modules: {} }, null],
    [{ type: 'tessel:interactive-html-link', href: 'x' }, null],
  ])('%j', (payload, expected) => {
    expect(readFrameMessage({ ...payload, sessionId: S }, S)).toEqual(expected);
  });

  it('takes a message only from the frame’s window with the session id', () => {
    const frame = {} as Window;
    const data = { type: `${T}find-open`, sessionId: S };
    expect(acceptFrameMessage({ source: frame, data }, frame, S)).toEqual({ type: 'find-open' });
    expect(acceptFrameMessage({ source: window, data }, frame, S)).toBeNull();
    expect(acceptFrameMessage({ source: frame, data: { ...data, sessionId: 'other' } }, frame, S)).toBeNull();
    expect(acceptFrameMessage({ source: frame, data }, null, S)).toBeNull();
    expect(acceptFrameMessage({ source: frame, data: [data] }, frame, S)).toBeNull();
  });

  it('sends requests with the session id to the frame only', () => {
    const frame = { postMessage: vi.fn() };
    sendToFrame(frame as unknown as Window, S, { type: 'find-step', requestId: 2, delta: 1 });
    sendToFrame(null, S, { type: 'print' });
    expect(frame.postMessage).toHaveBeenCalledExactlyOnceWith({ requestId: 2, delta: 1, type: `${T}find-step`, sessionId: S }, '*');
  });
});

describe('session ids', () => {
  it('are random UUIDs, or a time and random characters where there are none', () => {
    expect(newSessionId({ randomUUID: () => '0-1-2-3-4', getRandomValues: (array: Uint8Array) => array } as unknown as Crypto)).toBe('0-1-2-3-4');
    expect(newSessionId(null)).toMatch(/^mdx-[0-9a-z]+-[0-9a-z]{8}$/);
    expect(newSessionId(null)).not.toBe(newSessionId(null));
  });
});
