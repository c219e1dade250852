// Search across every open document: runs each document's own provider and
// strings their matches together into one list that steps across documents.
import { wrapIndex } from './matching';
import type { CrossDocMatch, FindOptions, FindState, SearchProvider } from './types';
import { SOURCE_KIND } from './types';

/** How find meets a document's pane. */
export interface FindTraits {
  /** The pane registers a search provider once it is up. */
  searches: boolean;
  /** Find may open before the provider exists: the pane registers it once its document has loaded. */
  opensEarly: boolean;
  /** The pane places the bar itself, or the workspace floats it over the content. */
  placement(providerKind?: string): 'pane' | 'float';
  /** How far from the top of the content plane a floating bar sits. */
  floatTop: number;
}

/** An open document as the find bar sees it. */
export interface FindDocument {
  path: string;
  displayName: string;
  /** How its pane meets find; a pane that searches and lets the bar float when absent. */
  find?: FindTraits;
}

export interface CrossDocOptions {
  /** The open documents in tab order; read at every search. */
  getDocuments: () => readonly FindDocument[];
  /** The provider registered for a path now, or null. */
  getProvider: (path: string) => SearchProvider | null;
  /** Makes a document the active one. */
  activate: (path: string) => void | Promise<void>;
}

export interface CrossDocProvider extends SearchProvider {
  find(query: string, options: FindOptions): Promise<FindState>;
  next(): Promise<FindState>;
  prev(): Promise<FindState>;
  seek(index: number): Promise<FindState>;
  /** The matches of the last search, in order. */
  matches(): readonly CrossDocMatch[];
}

const NONE: FindState = { count: 0, activeIndex: -1 };

export function createCrossDocProvider(options: CrossDocOptions): CrossDocProvider {
  let list: CrossDocMatch[] = [];
  let active = -1;
  let query = '';
  let findOptions: FindOptions = { matchCase: false, wholeWord: false };
  let searched: { path: string; provider: SearchProvider }[] = [];
  let generation = 0;

  const state = (): FindState => (list.length ? { count: list.length, activeIndex: active } : NONE);

  const show = async (k: number, gen: number): Promise<void> => {
    const match = list[k];
    if (!match) return;
    await options.activate(match.path);
    if (gen !== generation) return;
    const provider =
      options.getProvider(match.path) ?? searched.find((entry) => entry.path === match.path)?.provider ?? null;
    if (!provider) return;
    if (provider.seek) {
      await provider.seek(match.matchIndexWithinDoc);
      return;
    }
    await provider.find(query, findOptions);
    for (let i = 0; i < match.matchIndexWithinDoc && gen === generation; i += 1) await provider.next();
  };

  const move = async (k: number): Promise<FindState> => {
    if (!list.length) return NONE;
    const gen = ++generation;
    active = wrapIndex(k, list.length);
    try {
      await show(active, gen);
    } catch {
      // The document stays listed; its own pane failed to show the match.
    }
    return state();
  };

  return {
    kind: SOURCE_KIND,
    canReplace: false,
    supportsMatchCase: true,
    supportsWholeWord: true,
    async find(nextQuery, nextOptions) {
      const gen = ++generation;
      list = [];
      active = -1;
      query = nextQuery;
      findOptions = { ...nextOptions };
      if (nextQuery === '') return NONE;
      const documents = options.getDocuments();
      const targets = documents
        .map((doc) => ({ doc, provider: options.getProvider(doc.path) }))
        .filter((entry): entry is { doc: FindDocument; provider: SearchProvider } => entry.provider !== null);
      searched = targets.map(({ doc, provider }) => ({ path: doc.path, provider }));
      const results = await Promise.allSettled(
        targets.map(({ provider }) => Promise.resolve().then(() => provider.find(nextQuery, findOptions))),
      );
      if (gen !== generation) return NONE;
      const found: CrossDocMatch[] = [];
      results.forEach((result, i) => {
        if (result.status !== 'fulfilled') return; // a failing document drops out of the result
        const count = Math.max(0, Math.floor(result.value?.count ?? 0));
        for (let m = 0; m < count; m += 1) {
          found.push({
            path: targets[i].doc.path,
            displayName: targets[i].doc.displayName,
            matchIndexWithinDoc: m,
            globalIndex: found.length,
          });
        }
      });
      list = found;
      if (!list.length) return NONE;
      return move(0);
    },
    next: () => move(active + 1),
    prev: () => move(active - 1),
    seek: (index) => move(index),
    close() {
      generation += 1;
      list = [];
      active = -1;
      const providers = new Set(searched.map((entry) => entry.provider));
      for (const doc of options.getDocuments()) {
        const provider = options.getProvider(doc.path);
        if (provider) providers.add(provider);
      }
      searched = [];
      for (const provider of providers) {
        try {
          provider.close();
        } catch {
          // Closing one pane's search must not keep the others highlighted.
        }
      }
    },
    matches: () => list,
  };
}
