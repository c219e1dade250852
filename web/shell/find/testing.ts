// Helpers for the find tests: a provider over a plain string, and a React root
// driven through act.
import { act } from 'react';
import { flush as settle } from '../testRender';
import { findMatches, wrapIndex } from './matching';
import type { FindOptions, FindState, SearchProvider } from './types';

export interface TextProvider extends SearchProvider {
  text: string;
  calls: string[];
  active: number;
}

/** A provider over `text` that records every call; `seek` only when asked for. */
export function textProvider(
  text: string,
  options: { canReplace?: boolean; seek?: boolean; kind?: string; fail?: boolean } = {},
): TextProvider {
  let query = '';
  let findOptions: FindOptions = { matchCase: false, wholeWord: false };
  let count = 0;
  const state = (): FindState => (count ? { count, activeIndex: provider.active } : { count: 0, activeIndex: -1 });
  const provider: TextProvider = {
    text,
    calls: [],
    active: -1,
    kind: options.kind ?? 'source',
    canReplace: options.canReplace ?? false,
    supportsMatchCase: true,
    supportsWholeWord: true,
    find(q, o) {
      provider.calls.push(`find:${q}`);
      if (options.fail) throw new Error('broken pane');
      query = q;
      findOptions = o;
      count = findMatches(provider.text, q, o).length;
      provider.active = count ? 0 : -1;
      return state();
    },
    next() {
      provider.calls.push('next');
      provider.active = wrapIndex(provider.active + 1, count);
      return state();
    },
    prev() {
      provider.calls.push('prev');
      provider.active = wrapIndex(provider.active - 1, count);
      return state();
    },
    replace(replacement) {
      provider.calls.push(`replace:${replacement}`);
      const match = findMatches(provider.text, query, findOptions)[provider.active];
      if (match) provider.text = provider.text.slice(0, match.start) + replacement + provider.text.slice(match.end);
      return provider.find(query, findOptions);
    },
    replaceAll(replacement) {
      provider.calls.push(`replaceAll:${replacement}`);
      const matches = findMatches(provider.text, query, findOptions);
      for (const match of [...matches].reverse()) {
        provider.text = provider.text.slice(0, match.start) + replacement + provider.text.slice(match.end);
      }
      return provider.find(query, findOptions);
    },
    close() {
      provider.calls.push('close');
      count = 0;
      provider.active = -1;
    },
  };
  if (options.seek) {
    provider.seek = (index: number) => {
      provider.calls.push(`seek:${index}`);
      provider.active = wrapIndex(index, count);
      return state();
    };
  }
  return provider;
}

export { render as mount, type Rendered as Mounted } from '../testRender';
export { settle };

/** Advances fake timers inside act, then lets promises settle. */
export async function elapse(ms: number): Promise<void> {
  const { vi } = await import('vitest');
  await act(async () => {
    vi.advanceTimersByTime(ms);
  });
  await settle();
}

export async function typeInto(input: HTMLInputElement, text: string): Promise<void> {
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  await act(async () => {
    setValue.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

export async function press(target: EventTarget, key: string, init: KeyboardEventInit = {}): Promise<KeyboardEvent> {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init });
  await act(async () => {
    target.dispatchEvent(event);
  });
  await settle();
  return event;
}

export async function click(element: Element | null | undefined): Promise<void> {
  if (!element) throw new Error('nothing to click');
  await act(async () => {
    (element as HTMLElement).click();
  });
  await settle();
}

export function byLabel<T extends Element = HTMLElement>(root: ParentNode, name: string): T {
  const found = [...root.querySelectorAll<T>('[aria-label]')].find((el) => el.getAttribute('aria-label') === name);
  if (!found) throw new Error(`no element labelled "${name}"`);
  return found;
}

export function counter(root: ParentNode): string {
  return root.querySelector('[data-tl-find-counter]')?.textContent ?? '';
}
