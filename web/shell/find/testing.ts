// Helpers for the find tests: a provider over a plain string, a React root
// driven through act, and the hooks each test of the bar runs under.
import { act } from 'react';
import { afterEach, beforeEach, vi } from 'vitest';
import { click as clickNow, press as pressNow, flush as settle, type Rendered } from '../testRender';
import { findHistory } from './history';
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

export { byLabel, render as mount, typeInto, type Rendered as Mounted } from '../testRender';
export { settle };

/**
 * Runs every test of the calling file with fake timers and an empty find
 * history, and unmounts the root it leaves in `mounted` afterwards.
 */
export function findTestHooks(): { mounted: Rendered | null } {
  const hooks: { mounted: Rendered | null } = { mounted: null };
  beforeEach(() => {
    vi.useFakeTimers();
    findHistory.reset();
  });
  afterEach(async () => {
    await hooks.mounted?.unmount();
    hooks.mounted = null;
    vi.useRealTimers();
  });
  return hooks;
}

/** Advances fake timers inside act, then lets promises settle. */
export async function elapse(ms: number): Promise<void> {
  await act(async () => {
    vi.advanceTimersByTime(ms);
  });
  await settle();
}

/** Presses a key on `target`, then lets promises settle. */
export async function press(target: EventTarget, key: string, init: KeyboardEventInit = {}): Promise<KeyboardEvent> {
  const event = await pressNow(target, key, init);
  await settle();
  return event;
}

/** Clicks `element`, then lets promises settle. */
export async function click(element: Element | null | undefined): Promise<void> {
  await clickNow(element ?? null);
  await settle();
}

export function counter(root: ParentNode): string {
  return root.querySelector('[data-tl-find-counter]')?.textContent ?? '';
}
