// The workspace controller: one per window, made of the sections that act on
// the one workspace state — the library, opening, drafts, closing, changes on
// disk, view state, what panes register, saving, quitting, and the session.
// React reads the state through `useWorkspaceState`.
import { useSyncExternalStore } from 'react';
import { watchFiles } from '../bridge';
import { createClosing } from './closing';
import { createCore, type CoreOptions, type CrossOps } from './core';
import { createDisk } from './disk';
import { createDrafts } from './drafts';
import { createMarkdownOutput } from './output';
import { createLibrary } from './library';
import { createLifecycle, type WorkspaceSettings } from './lifecycle';
import { createOpening } from './opening';
import { createQuitting } from './quitting';
import { createRegistrations } from './registrations';
import { createSaving } from './saving';
import { watchList } from './state';
import type { WorkspaceState } from './types';
import { createViewState } from './viewState';

export type { OpenOptions } from './core';
export type { PrintFunction, SaveFunction } from './registrations';
export { VIEW_STATE_DELAY_MS } from './viewState';
export type { WorkspaceSettings };

export type ControllerOptions = CoreOptions;

export type WorkspaceController = ReturnType<typeof createWorkspaceController>;

export function createWorkspaceController(options: ControllerOptions = {}) {
  const core = createCore(options);
  const library = createLibrary(core);
  const opening = createOpening(core);
  const drafts = createDrafts(core);
  const output = createMarkdownOutput(core, drafts.liveText);
  const closing = createClosing(core);
  const disk = createDisk(core);
  const viewState = createViewState(core);
  const registrations = createRegistrations();
  const saving = createSaving(core, registrations);
  const quitting = createQuitting(core);
  const lifecycle = createLifecycle({
    getState: core.getState,
    update: core.update,
    edits: core.edits,
    saver: saving.saver,
    hooks: saving.hooks,
    open: opening.open,
    activate: closing.activate,
    isDirty: core.isDirty,
    showError: (text) => core.setError(text),
    toast: core.toast,
    preload: options.preload,
    flushAllViewState: viewState.flushAllViewState,
  });

  const ops: CrossOps = {
    activate: closing.activate,
    open: opening.open,
    openLiveUrl: opening.openLiveUrl,
    doClose: closing.doClose,
    duplicateAsDraft: drafts.duplicateAsDraft,
    refreshRecent: library.refreshRecent,
    refreshPinned: library.refreshPinned,
    markSelfSaved: disk.markSelfSaved,
    beginWrite: disk.beginWrite,
    forgetRegistrations: registrations.forgetRegistrations,
    flushViewState: viewState.flushViewState,
    flushAllViewState: viewState.flushAllViewState,
    onSave: saving.onSave,
    saver: saving.saver,
    hooks: saving.hooks,
  };
  core.ops = ops;

  // Whatever changes: the watched files follow the open documents, a document
  // coming to the front may be due for autosave, and the session follows the tabs.
  let watched = '';
  core.effects.push((previous: WorkspaceState, next: WorkspaceState) => {
    const list = watchList(next);
    const key = list.join('\n');
    if (key !== watched) {
      watched = key;
      // A failure is not the user's business; the diagnostics trail records it as an unhandled rejection.
      void watchFiles(list);
    }
    if (next.activePath !== previous.activePath && next.activePath !== null) saving.saver.onActivated(next.activePath);
    if (next.openDocs !== previous.openDocs || next.activePath !== previous.activePath) lifecycle.writeSession();
  });

  function dispose(): void {
    viewState.disposeViewState();
    saving.saver.dispose();
    lifecycle.dispose();
    core.dispose();
  }

  return {
    edits: core.edits,
    getState: core.getState,
    subscribe: core.subscribe,
    isDirty: core.isDirty,
    titleFor: core.titleFor,
    setError: core.setError,
    ...library,
    ...opening,
    ...drafts,
    ...output,
    ...closing,
    ...disk,
    ...viewState,
    ...registrations,
    ...saving,
    ...quitting,
    setSettings: lifecycle.setSettings,
    startup: lifecycle.startup,
    prepareSetup: lifecycle.prepareSetup,
    onRestoreSetup: lifecycle.onRestoreSetup,
    dispose,
  };
}

/** Reads a slice of the workspace state; re-renders only when that slice changes. */
export function useWorkspaceState<T>(controller: WorkspaceController, select: (state: WorkspaceState) => T): T {
  return useSyncExternalStore(controller.subscribe, () => select(controller.getState()));
}
