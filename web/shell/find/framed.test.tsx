import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, createElement } from 'react';
import { FindBar } from './FindBar';
import { createFramedSearchProvider, useFramedSearchProvider, type FramedFindRequest } from './framed';
import { createFindSession } from './session';
import { byLabel, counter, elapse, mount, typeInto } from './testing';
import type { FindState, SearchProvider } from './types';

const options = { matchCase: true, wholeWord: false };

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function setup() {
  const sent: FramedFindRequest[] = [];
  const provider = createFramedSearchProvider({ kind: 'html-preview', send: (request) => sent.push(request) });
  return { provider, sent };
}

describe('framed search provider', () => {
  it('numbers each request and resolves it with the matching answer only', async () => {
    const { provider, sent } = setup();
    const found = provider.find('term', options);
    const stepped = provider.next();
    expect(sent).toEqual([
      { type: 'find', requestId: 1, query: 'term', matchCase: true, wholeWord: false },
      { type: 'step', requestId: 2, delta: 1 },
    ]);
    provider.resolveFindResult(2, { count: 4, activeIndex: 1 });
    provider.resolveFindResult(1, { count: 4, activeIndex: 0 });
    expect(await found).toEqual({ count: 4, activeIndex: 0 });
    expect(await stepped).toEqual({ count: 4, activeIndex: 1 });
  });

  it('gives no matches when the frame never answers, and ignores the late answer', async () => {
    const { provider } = setup();
    const found = provider.find('term', options);
    let settled = false;
    void found.then(() => (settled = true));
    await vi.advanceTimersByTimeAsync(1499);
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await found).toEqual({ count: 0, activeIndex: -1 });
    provider.resolveFindResult(1, { count: 3, activeIndex: 0 });
    expect(await found).toEqual({ count: 0, activeIndex: -1 });
  });

  it('only clears for an empty query, and clears on close', async () => {
    const { provider, sent } = setup();
    expect(await provider.find('', options)).toEqual({ count: 0, activeIndex: -1 });
    provider.prev();
    provider.close();
    expect(sent.map((r) => r.type)).toEqual(['clear', 'step', 'clear']);
    expect(sent[1]).toMatchObject({ delta: -1 });
    expect(new Set(sent.map((r) => r.requestId)).size).toBe(3);
  });
});

describe('framed provider in a pane', () => {
  function Pane(props: {
    enabled: boolean;
    send: (request: FramedFindRequest) => void;
    register: (provider: SearchProvider | null) => void;
    expose: (resolve: (id: number, state: FindState) => void) => void;
  }) {
    const { resolveFindResult } = useFramedSearchProvider({
      enabled: props.enabled,
      kind: 'markdown-preview',
      send: props.send,
      registerSearchProvider: props.register,
    });
    props.expose(resolveFindResult);
    return null;
  }

  it('registers while enabled, and unregisters and clears when disabled', async () => {
    const sent: FramedFindRequest[] = [];
    const registered: (SearchProvider | null)[] = [];
    let resolve: (id: number, state: FindState) => void = () => {};
    const props = {
      send: (request: FramedFindRequest) => sent.push(request),
      register: (provider: SearchProvider | null) => registered.push(provider),
      expose: (fn: typeof resolve) => (resolve = fn),
    };
    const pane = await mount(createElement(Pane, { ...props, enabled: true }));
    const provider = registered.at(-1)!;
    expect(provider.kind).toBe('markdown-preview');
    const found = provider.find('a', options) as Promise<FindState>;
    resolve((sent.at(-1) as { requestId: number }).requestId, { count: 2, activeIndex: 0 });
    expect(await found).toEqual({ count: 2, activeIndex: 0 });

    sent.length = 0;
    await pane.rerender(createElement(Pane, { ...props, enabled: false }));
    expect(registered.at(-1)).toBeNull();
    expect(sent.map((r) => r.type)).toContain('clear');
    await pane.unmount();
  });

  it('shows "0 / 0" when the frame never answers', async () => {
    const { provider, sent } = setup();
    const session = createFindSession();
    session.open();
    const bar = await mount(createElement(FindBar, { session, provider }));
    const field = byLabel<HTMLInputElement>(bar.container, 'Find text');
    await typeInto(field, 'here');
    await elapse(180);
    await act(async () => provider.resolveFindResult((sent.at(-1) as { requestId: number }).requestId, { count: 2, activeIndex: 0 }));
    expect(counter(bar.container)).toBe('1 / 2');

    await typeInto(field, 'lost');
    await elapse(180);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1499);
    });
    expect(counter(bar.container)).toBe('1 / 2');
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1);
    });
    expect(counter(bar.container)).toBe('0 / 0');
    await bar.unmount();
  });
});
