// The parent side of find in a preview that renders inside an embedded frame:
// the frame does the searching and highlighting and answers each numbered
// request by message; the pane hands those answers back here.
import { useEffect, useMemo, useRef } from 'react';
import { FRAME_FIND_TIMEOUT_MS } from './matching';
import type { FindOptions, FindState, RegisterSearchProvider, SearchProvider } from './types';

/** What the pane must post to its frame. */
export type FramedFindRequest =
  | { type: 'find'; requestId: number; query: string; matchCase: boolean; wholeWord: boolean }
  | { type: 'step'; requestId: number; delta: 1 | -1 }
  | { type: 'clear'; requestId: number };

export interface FramedSearchOptions {
  kind: string;
  /** Posts a request to the frame. */
  send: (request: FramedFindRequest) => void;
  timeoutMs?: number;
}

export interface FramedSearchProvider extends SearchProvider {
  find(query: string, options: FindOptions): Promise<FindState>;
  next(): Promise<FindState>;
  prev(): Promise<FindState>;
  /** Hands the frame's answer to request `requestId` to whoever waits for it. */
  resolveFindResult(requestId: number, state: FindState): void;
  /** Drops every pending request (resolving it to no matches). */
  dispose(): void;
}

const NONE: FindState = { count: 0, activeIndex: -1 };

function sane(state: FindState): FindState {
  const count = Number.isFinite(state.count) && state.count > 0 ? Math.floor(state.count) : 0;
  if (count === 0) return NONE;
  const active = Number.isFinite(state.activeIndex) ? Math.floor(state.activeIndex) : -1;
  return { count, activeIndex: active >= 0 && active < count ? active : -1 };
}

export function createFramedSearchProvider(options: FramedSearchOptions): FramedSearchProvider {
  const timeoutMs = options.timeoutMs ?? FRAME_FIND_TIMEOUT_MS;
  let lastId = 0;
  const pending = new Map<number, { resolve: (state: FindState) => void; timer: ReturnType<typeof setTimeout> }>();

  const settle = (requestId: number, state: FindState): void => {
    const waiting = pending.get(requestId);
    if (!waiting) return; // late or unknown answers are ignored
    pending.delete(requestId);
    clearTimeout(waiting.timer);
    waiting.resolve(state);
  };

  const ask = (build: (requestId: number) => FramedFindRequest): Promise<FindState> => {
    const requestId = ++lastId;
    const answer = new Promise<FindState>((resolve) => {
      const timer = setTimeout(() => settle(requestId, NONE), timeoutMs);
      pending.set(requestId, { resolve, timer });
    });
    try {
      options.send(build(requestId));
    } catch {
      settle(requestId, NONE);
    }
    return answer;
  };

  const clear = (): void => {
    try {
      options.send({ type: 'clear', requestId: ++lastId });
    } catch {
      // A frame that is already gone has nothing left to clear.
    }
  };

  return {
    kind: options.kind,
    canReplace: false,
    supportsMatchCase: true,
    supportsWholeWord: true,
    find(query, findOptions) {
      if (query === '') {
        clear();
        return Promise.resolve(NONE);
      }
      return ask((requestId) => ({
        type: 'find',
        requestId,
        query,
        matchCase: findOptions.matchCase,
        wholeWord: findOptions.wholeWord,
      }));
    },
    next: () => ask((requestId) => ({ type: 'step', requestId, delta: 1 })),
    prev: () => ask((requestId) => ({ type: 'step', requestId, delta: -1 })),
    close: clear,
    resolveFindResult(requestId, state) {
      settle(requestId, sane(state));
    },
    dispose() {
      for (const requestId of [...pending.keys()]) settle(requestId, NONE);
    },
  };
}

export interface FramedSearchHookOptions {
  /** The provider exists only while this is true (the frame is ready and searchable). */
  enabled: boolean;
  kind: string;
  send: (request: FramedFindRequest) => void;
  registerSearchProvider?: RegisterSearchProvider | null;
  timeoutMs?: number;
}

/**
 * Registers a framed provider while `enabled`; unregisters and clears it when
 * disabled or unmounted. Returns the function the pane calls with each answer.
 */
export function useFramedSearchProvider(options: FramedSearchHookOptions): {
  resolveFindResult: (requestId: number, state: FindState) => void;
} {
  const sendRef = useRef(options.send);
  sendRef.current = options.send;
  const providerRef = useRef<FramedSearchProvider | null>(null);
  const { enabled, kind, registerSearchProvider, timeoutMs } = options;

  useEffect(() => {
    if (!enabled || !registerSearchProvider) return undefined;
    const provider = createFramedSearchProvider({ kind, timeoutMs, send: (request) => sendRef.current(request) });
    providerRef.current = provider;
    registerSearchProvider(provider);
    return () => {
      registerSearchProvider(null);
      provider.close();
      provider.dispose();
      if (providerRef.current === provider) providerRef.current = null;
    };
  }, [enabled, kind, registerSearchProvider, timeoutMs]);

  return useMemo(
    () => ({
      resolveFindResult: (requestId: number, state: FindState) => providerRef.current?.resolveFindResult(requestId, state),
    }),
    [],
  );
}
