// What panes register per document: their search provider, their serialiser
// for saving, their own printing and (Word documents) their menu operations.
import type { SearchProvider } from '../find';
import type { DocxMenuApi } from './paneProps';

/** A pane's serialiser: a Word document's `() → bytes`, an image's `(format) → {buffer, mime}`. */
export type SaveFunction = (...args: never[]) => unknown;

export type PrintFunction = () => boolean | Promise<boolean>;

export function createRegistrations() {
  const searchProviders = new Map<string, SearchProvider>();
  const saveFunctions = new Map<string, SaveFunction>();
  const printFunctions = new Map<string, PrintFunction>();
  const menus = new Map<string, DocxMenuApi>();
  const searchListeners = new Set<() => void>();

  function keep<T>(map: Map<string, T>, path: string, value: T | null): void {
    if (value) map.set(path, value);
    else map.delete(path);
  }

  function registerSearchProvider(path: string, provider: SearchProvider | null): void {
    keep(searchProviders, path, provider);
    for (const listener of [...searchListeners]) listener();
  }

  function subscribeSearch(listener: () => void): () => void {
    searchListeners.add(listener);
    return () => searchListeners.delete(listener);
  }

  /** A tab closed or moved to another path: its panes register again under the new one. */
  function forgetRegistrations(path: string): void {
    searchProviders.delete(path);
    saveFunctions.delete(path);
    printFunctions.delete(path);
    menus.delete(path);
  }

  return {
    registerSearchProvider,
    searchProviderFor: (path: string | null): SearchProvider | null => (path === null ? null : (searchProviders.get(path) ?? null)),
    subscribeSearch,
    registerSave: (path: string, fn: SaveFunction | null) => keep(saveFunctions, path, fn),
    saveFunctionFor: (path: string): SaveFunction | null => saveFunctions.get(path) ?? null,
    registerPrint: (path: string, fn: PrintFunction | null) => keep(printFunctions, path, fn),
    printFunctionFor: (path: string): PrintFunction | null => printFunctions.get(path) ?? null,
    registerDocxMenu: (path: string, api: DocxMenuApi | null) => keep(menus, path, api),
    docxMenuFor: (path: string): DocxMenuApi | null => menus.get(path) ?? null,
    forgetRegistrations,
  };
}
