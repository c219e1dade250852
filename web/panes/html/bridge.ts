// The pane's side of the interactive page's bridge: the script appended to the
// page, the messages the page may send (each checked for its sender, session
// id and shape) and the requests the pane sends.
import type { FramedFindRequest } from '../../shell/services';
import frameBridge from './frameBridge.js?raw';

const PREFIX = 'tessel:interactive-html-';

/** What the page reports about the element under the pointer. */
export interface TargetDescription {
  text: string;
  selectedText?: string;
  tagName?: string;
  id?: string;
  classNames: string[];
  href?: string;
  src?: string;
}

/** A message of the page, once checked. */
export type FrameMessage =
  | { type: 'link'; href: string; newTab: boolean }
  | { type: 'scroll'; y: number }
  | { type: 'zoom'; percent: number }
  | { type: 'find-open' }
  | { type: 'find-result'; requestId: number; count: number; activeIndex: number }
  | { type: 'inspect-target'; target: TargetDescription }
  | { type: 'inspect-menu'; target: TargetDescription; x: number; y: number }
  | { type: 'context-target'; target: TargetDescription }
  | { type: 'print-content'; html: string };

/** A request of the pane to the page. */
export type PaneRequest =
  | { type: 'apply-css'; css: string }
  | { type: 'apply-theme'; css: string }
  | { type: 'find'; requestId: number; query: string; matchCase: boolean; wholeWord: boolean }
  | { type: 'find-step'; requestId: number; delta: number }
  | { type: 'find-clear' }
  | { type: 'select-all' }
  | { type: 'scroll-top' }
  | { type: 'inspect-mode'; active: boolean }
  | { type: 'scroll-to-inspect' }
  | { type: 'print' };

/** The find bar's request to a framed page, as the bridge script in the frame reads it. */
export type FindRequest = Extract<PaneRequest, { type: 'find' | 'find-step' | 'find-clear' }>;

export function findRequest(request: FramedFindRequest): FindRequest {
  switch (request.type) {
    case 'find':
      return request;
    case 'step':
      return { type: 'find-step', requestId: request.requestId, delta: request.delta };
    case 'clear':
      return { type: 'find-clear' };
  }
}

/** A string as a JavaScript literal that can never end the script element it is written into. */
const literal = (text: string): string => JSON.stringify(text).replace(/</g, '\\u003c');

/**
 * The bridge script for a pane's session, to be appended at the end of the page's body. Its
 * message types start with `prefix` (the MDX preview's frame speaks the same protocol under its own).
 */
export function bridgeScript(sessionId: string, prefix: string = PREFIX): string {
  return frameBridge.replace('__TL_SESSION__', () => literal(sessionId)).replace('__TL_PREFIX__', () => literal(prefix));
}

const LIMIT = 180;
const isNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);
const optionalString = (value: unknown): value is string | undefined => value === undefined || typeof value === 'string';

function readTarget(value: unknown): TargetDescription | null {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const raw = value as Record<string, unknown>;
  const { text, selectedText, tagName, id, classNames, href, src } = raw;
  if (typeof text !== 'string' || !optionalString(selectedText) || !optionalString(tagName) || !optionalString(id)) return null;
  if (!optionalString(href) || !optionalString(src)) return null;
  if (!Array.isArray(classNames) || !classNames.every((name) => typeof name === 'string')) return null;
  const target: TargetDescription = { text: text.slice(0, LIMIT), classNames: (classNames as string[]).slice(0, 8) };
  if (selectedText !== undefined) target.selectedText = selectedText.slice(0, LIMIT);
  if (tagName !== undefined) target.tagName = tagName.toLowerCase();
  if (id !== undefined) target.id = id;
  if (href !== undefined) target.href = href;
  if (src !== undefined) target.src = src;
  return target;
}

/** The payload of a message of the page as the pane acts on it, or null when it is no message of the bridge. */
export function readFrameMessage(data: unknown, sessionId: string): FrameMessage | null {
  if (typeof data !== 'object' || data === null || Array.isArray(data)) return null;
  const raw = data as Record<string, unknown>;
  if (raw.sessionId !== sessionId || typeof raw.type !== 'string' || !raw.type.startsWith(PREFIX)) return null;
  switch (raw.type.slice(PREFIX.length)) {
    case 'link':
      if (typeof raw.href !== 'string' || (raw.newTab !== undefined && raw.newTab !== true)) return null;
      return { type: 'link', href: raw.href, newTab: raw.newTab === true };
    case 'scroll':
      return isNumber(raw.y) ? { type: 'scroll', y: raw.y } : null;
    case 'zoom':
      return isNumber(raw.percent) ? { type: 'zoom', percent: raw.percent } : null;
    case 'find-open':
      return { type: 'find-open' };
    case 'find-result':
      return isNumber(raw.requestId) && isNumber(raw.count) && isNumber(raw.activeIndex)
        ? { type: 'find-result', requestId: raw.requestId, count: raw.count, activeIndex: raw.activeIndex }
        : null;
    case 'inspect-target':
    case 'context-target': {
      const target = readTarget(raw.target);
      return target ? { type: raw.type.slice(PREFIX.length) as 'inspect-target' | 'context-target', target } : null;
    }
    case 'inspect-menu': {
      const target = readTarget(raw.target);
      return target && isNumber(raw.x) && isNumber(raw.y) ? { type: 'inspect-menu', target, x: raw.x, y: raw.y } : null;
    }
    case 'print-content':
      return typeof raw.html === 'string' ? { type: 'print-content', html: raw.html } : null;
    default:
      return null;
  }
}

/**
 * The message event as a message of the pane's frame: only from that frame's window, with the
 * pane's session id and the shape of its type; anything else is no message of the bridge.
 */
export function acceptFrameMessage(event: Pick<MessageEvent, 'source' | 'data'>, frame: Window | null | undefined, sessionId: string): FrameMessage | null {
  if (!frame || event.source !== frame) return null;
  return readFrameMessage(event.data, sessionId);
}

/** Posts a request to the page. Requests go to any origin: the page's is opaque, and the page checks the sender itself. */
export function sendToFrame(frame: Window | null | undefined, sessionId: string, request: PaneRequest): void {
  if (!frame) return;
  const { type, ...payload } = request;
  frame.postMessage({ ...payload, type: PREFIX + type, sessionId }, '*');
}
