// The view and view state of each document: which view it shows, where it was
// scrolled and what its pane reported, kept in the database for the next time
// the file opens.
import { saveViewState } from '../bridge';
import type { Core } from './core';
import { isLocalFile } from './rules';
import { mergeViewMeta, setView } from './state';
import type { ViewMeta, ViewMode } from './types';

export const VIEW_STATE_DELAY_MS = 400;

export function createViewState(core: Core) {
  const { update, doc, getState } = core;
  let timer: ReturnType<typeof setTimeout> | null = null;
  const pending = new Set<string>();

  function persist(path: string): void {
    if (!isLocalFile(path) || !doc(path)) return;
    const state = getState();
    void saveViewState(path, state.views[path] ?? 'preview', state.viewMeta[path] ?? {}).catch(() => {});
  }

  function persistPending(): void {
    timer = null;
    for (const path of [...pending]) {
      pending.delete(path);
      persist(path);
    }
  }

  /** Writes a path's pending view state now (its tab is closing). */
  function flushViewState(path: string): void {
    if (!pending.delete(path)) return;
    persist(path);
  }

  /** Writes every pending view state now (the window is going away). */
  function flushAllViewState(): void {
    if (timer !== null) clearTimeout(timer);
    persistPending();
  }

  function onChangeView(view: ViewMode): void {
    const path = getState().activePath;
    if (path === null) return;
    update((s) => setView(s, path, view));
    if (isLocalFile(path)) void saveViewState(path, view, getState().viewMeta[path] ?? {}).catch(() => {});
  }

  /** Merges pane view state (scroll, the editor's selection, a PDF's position) and persists it after changes pause. */
  function updateViewMeta(path: string, partial: ViewMeta): void {
    if (!doc(path)) return;
    update((s) => mergeViewMeta(s, path, partial));
    if (!isLocalFile(path)) return;
    pending.add(path);
    if (timer !== null) clearTimeout(timer);
    timer = setTimeout(persistPending, VIEW_STATE_DELAY_MS);
  }

  function dispose(): void {
    if (timer !== null) clearTimeout(timer);
    timer = null;
    pending.clear();
  }

  return { onChangeView, updateViewMeta, flushViewState, flushAllViewState, disposeViewState: dispose };
}
