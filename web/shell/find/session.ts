// The find bar's state. It lives outside the bar element because the workspace
// hands that element to whichever pane is active: when a search across documents
// activates another document the bar re-mounts there and must carry on where
// it was (query, options, counter, pending search).
import { createCrossDocProvider, type CrossDocOptions, type CrossDocProvider, type FindDocument } from './crossDoc';
import { FIND_DEBOUNCE_MS } from './matching';
import { findHistory } from './history';
import type { FindState, SearchProvider } from './types';

/** "tab" searches the active document, "all" every open document. */
export type FindScope = 'tab' | 'all';

export interface FindSnapshot {
  open: boolean;
  /** The user asked for the replace row (shown only when the provider can replace). */
  replaceMode: boolean;
  scope: FindScope;
  query: string;
  replacement: string;
  matchCase: boolean;
  wholeWord: boolean;
  state: FindState;
  /** Grows each time the query field should take focus. */
  focusRequest: number;
}

export interface OpenRequest {
  replace?: boolean;
  scope?: FindScope;
}

export interface CurrentProviderInput {
  /** The provider registered for the active document. */
  activeProvider: SearchProvider | null;
  /** The open documents in tab order. */
  documents: readonly FindDocument[];
  getProvider: (path: string) => SearchProvider | null;
  activate: (path: string) => void | Promise<void>;
}

const NONE: FindState = { count: 0, activeIndex: -1 };

const INITIAL: FindSnapshot = {
  open: false,
  replaceMode: false,
  scope: 'tab',
  query: '',
  replacement: '',
  matchCase: false,
  wholeWord: false,
  state: NONE,
  focusRequest: 0,
};

/** How many of the open documents have a provider registered. */
export function registeredCount(
  documents: readonly FindDocument[],
  getProvider: (path: string) => SearchProvider | null,
): number {
  return documents.reduce((n, doc) => (getProvider(doc.path) ? n + 1 : n), 0);
}

function closeQuietly(provider: SearchProvider | null | undefined): void {
  try {
    provider?.close();
  } catch {
    // A pane that fails to clear its highlights must not keep the bar open.
  }
}

export class FindSession {
  private snapshot: FindSnapshot = INITIAL;
  private readonly listeners = new Set<() => void>();
  private attached: SearchProvider | null = null;
  private cross: CrossDocProvider | null = null;
  private crossInput: CrossDocOptions | null = null;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private generation = 0;
  private returnFocus: HTMLElement | null = null;
  private searchOnAttach = false;
  private focusTaken = 0;
  private readonly debounceMs: number;

  constructor(options: { debounceMs?: number } = {}) {
    this.debounceMs = options.debounceMs ?? FIND_DEBOUNCE_MS;
  }

  readonly getSnapshot = (): FindSnapshot => this.snapshot;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private update(patch: Partial<FindSnapshot>): void {
    this.snapshot = { ...this.snapshot, ...patch };
    for (const listener of this.listeners) listener();
  }

  /** The provider the bar drives now. */
  provider(): SearchProvider | null {
    return this.attached;
  }

  /**
   * The provider for the given workspace state: the cross-document provider in the
   * "all" scope once two documents have providers, else the active document's.
   */
  currentProvider(input: CurrentProviderInput): SearchProvider | null {
    this.crossInput = {
      getDocuments: () => input.documents,
      getProvider: input.getProvider,
      activate: input.activate,
    };
    if (
      this.snapshot.scope === 'all' &&
      input.documents.length > 0 &&
      registeredCount(input.documents, input.getProvider) >= 2
    ) {
      if (!this.cross) {
        this.cross = createCrossDocProvider({
          getDocuments: () => this.crossInput?.getDocuments() ?? [],
          getProvider: (path) => this.crossInput?.getProvider(path) ?? null,
          activate: (path) => this.crossInput?.activate(path),
        });
      }
      return this.cross;
    }
    return input.activeProvider;
  }

  /**
   * Hands the bar to `provider` (the bar calls this whenever it renders). An open
   * bar searches its query again when the provider changed, and once after opening.
   */
  attach(provider: SearchProvider | null): void {
    const fresh = this.snapshot.open && this.searchOnAttach;
    if (provider === this.attached && !fresh) return;
    const previous = this.attached;
    this.attached = provider;
    if (!this.snapshot.open) return;
    this.searchOnAttach = false;
    if (previous && previous !== provider) closeQuietly(previous);
    if (!provider || this.snapshot.query === '') {
      this.cancelTimer();
      this.generation += 1;
      this.update({ state: NONE });
      return;
    }
    void this.search();
  }

  open(request: OpenRequest = {}): void {
    const wasOpen = this.snapshot.open;
    if (!wasOpen && typeof document !== 'undefined') {
      const focused = document.activeElement;
      this.returnFocus = focused instanceof HTMLElement && focused !== document.body ? focused : null;
    }
    const scope = request.scope ?? (wasOpen ? this.snapshot.scope : 'tab');
    if (scope !== this.snapshot.scope) this.dropCross();
    const replaceMode = request.replace ?? (wasOpen ? this.snapshot.replaceMode : false);
    this.update({
      open: true,
      scope,
      replaceMode: request.scope === 'all' ? false : replaceMode,
      focusRequest: this.snapshot.focusRequest + 1,
    });
    if (!wasOpen) this.searchOnAttach = true;
  }

  close(): void {
    if (!this.snapshot.open) return;
    this.cancelTimer();
    this.generation += 1;
    if (this.cross) closeQuietly(this.cross);
    if (this.attached && this.attached !== this.cross) closeQuietly(this.attached);
    this.update({ open: false, state: NONE });
    const target = this.returnFocus;
    this.returnFocus = null;
    if (target?.isConnected && typeof document !== 'undefined') {
      const focused = document.activeElement;
      if (!focused || focused === document.body || focused.closest('[data-tl-find-bar]')) target.focus();
    }
  }

  setQuery(query: string): void {
    if (query === this.snapshot.query) return;
    this.update({ query });
    if (query === '') void this.search();
    else this.schedule();
  }

  /** True once for each focus request: the first bar to see it takes focus. */
  takeFocusRequest(request: number): boolean {
    if (request <= this.focusTaken) return false;
    this.focusTaken = request;
    return true;
  }

  setReplacement(replacement: string): void {
    this.update({ replacement });
  }

  toggleMatchCase(): void {
    this.update({ matchCase: !this.snapshot.matchCase });
    this.schedule();
  }

  toggleWholeWord(): void {
    this.update({ wholeWord: !this.snapshot.wholeWord });
    this.schedule();
  }

  setReplaceMode(replaceMode: boolean): void {
    this.update({ replaceMode });
  }

  setScope(scope: FindScope): void {
    if (scope === this.snapshot.scope) return;
    this.dropCross();
    this.update({ scope });
  }

  /** Moves the active match; nothing happens while there are no matches. */
  async step(dir: 1 | -1): Promise<void> {
    const provider = this.attached;
    if (!provider || !this.snapshot.open || this.snapshot.state.count <= 0) return;
    await this.apply(provider, () => (dir > 0 ? provider.next() : provider.prev()), false);
  }

  /**
   * Enter in the query field: records the query and steps. A search still waiting
   * for the typing pause runs at once instead, which already shows the first match.
   */
  async submit(dir: 1 | -1): Promise<void> {
    findHistory.record(this.snapshot.query);
    if (this.timer) {
      await this.search();
      return;
    }
    await this.step(dir);
  }

  async replace(): Promise<void> {
    const provider = this.attached;
    if (!provider?.canReplace || !provider.replace || this.snapshot.state.count <= 0) return;
    const text = this.snapshot.replacement;
    await this.apply(provider, () => provider.replace!(text), false);
  }

  async replaceAll(): Promise<void> {
    const provider = this.attached;
    if (!provider?.canReplace || !provider.replaceAll || this.snapshot.state.count <= 0) return;
    const text = this.snapshot.replacement;
    await this.apply(provider, () => provider.replaceAll!(text), false);
  }

  /** Runs the search now; an empty query clears at once. */
  async search(): Promise<void> {
    this.cancelTimer();
    const provider = this.attached;
    const { query, matchCase, wholeWord } = this.snapshot;
    if (!provider) {
      this.generation += 1;
      this.update({ state: NONE });
      return;
    }
    if (query === '') {
      this.generation += 1;
      this.update({ state: NONE });
      try {
        await provider.find('', { matchCase, wholeWord });
      } catch {
        // Nothing to show either way.
      }
      return;
    }
    await this.apply(provider, () => provider.find(query, { matchCase, wholeWord }), true);
  }

  /** Stops timers and forgets providers; for tests and the workspace's unmount. */
  dispose(): void {
    this.cancelTimer();
    this.generation += 1;
    this.listeners.clear();
  }

  private async apply(
    provider: SearchProvider,
    run: () => FindState | Promise<FindState>,
    clearOnError: boolean,
  ): Promise<void> {
    const generation = ++this.generation;
    let result: FindState;
    try {
      result = await run();
    } catch {
      if (clearOnError && generation === this.generation) this.update({ state: NONE });
      return;
    }
    // A newer search or step started meanwhile: its answer is the one to show.
    if (generation !== this.generation || provider !== this.attached || !this.snapshot.open) return;
    this.update({ state: normalise(result) });
  }

  private schedule(): void {
    this.cancelTimer();
    if (!this.snapshot.open || this.snapshot.query === '') return;
    this.timer = setTimeout(() => {
      this.timer = null;
      void this.search();
    }, this.debounceMs);
  }

  private cancelTimer(): void {
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
  }

  private dropCross(): void {
    if (!this.cross) return;
    if (this.cross !== this.attached) closeQuietly(this.cross);
    // When attached, handing over to the next provider closes it.
    this.cross = null;
  }
}

function normalise(state: FindState | null | undefined): FindState {
  const count = state && Number.isFinite(state.count) && state.count > 0 ? Math.floor(state.count) : 0;
  if (count === 0) return NONE;
  const active = Number.isFinite(state!.activeIndex) ? Math.floor(state!.activeIndex) : -1;
  return { count, activeIndex: active >= 0 && active < count ? active : -1 };
}

export function createFindSession(options?: { debounceMs?: number }): FindSession {
  return new FindSession(options);
}
