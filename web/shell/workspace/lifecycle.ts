// The workspace's life around its documents: the settings it follows, the session written as tabs
// change, the start-up restore, and the packing and unpacking of unsaved work around a setup run.
import { destroyWindow, listRecent, type DocumentFormat, type ReadDocument } from '../bridge';
import type { Saver, ToastKind } from '../saving';
import {
  createSessionWriter,
  createSetupPreparation,
  listenSetupEvents,
  restoreAtStartup,
  restoreSetupRecovery,
  type PreparationHost,
  type RecoveredDocument,
  type RecoveryTargetHost,
  type RestoreHost,
} from '../session';
import { showWindowOnce } from '../window';
import type { EditStore } from './edits';
import type { PaneHooksContext } from './descriptor';
import { ensureView, restoreDraft as restoreDraftIn, setChanged, setSlice, setView, upsertDoc } from './state';
import type { OpenDocument, WorkspaceState } from './types';

/** The settings the workspace follows. */
export interface WorkspaceSettings {
  autoSave: boolean;
  restoreSession: boolean;
}

export interface LifecycleHost {
  getState(): WorkspaceState;
  update(change: (current: WorkspaceState) => WorkspaceState): void;
  edits: EditStore;
  saver: Saver;
  hooks: PaneHooksContext;
  open(path: string, opts?: { background?: boolean; deferLibraryRefresh?: boolean }): Promise<string | null>;
  activate(path: string): void;
  isDirty(doc: OpenDocument): boolean;
  showError(text: string): void;
  toast(text: string, kind?: ToastKind): void;
  preload?: (format: DocumentFormat, doc?: ReadDocument) => void;
  flushAllViewState(): void;
}

export function createLifecycle(host: LifecycleHost) {
  const { getState, update, edits, saver } = host;
  let settings: WorkspaceSettings = { autoSave: false, restoreSession: true };
  const sessionWriter = createSessionWriter();
  let sessionKey = '';

  /** Writes the open tabs as the session, once start-up is over and only when they changed. */
  function writeSession(): void {
    if (!sessionWriter.isStartupComplete()) return;
    const state = getState();
    const paths = state.openDocs.map((d) => d.path);
    const key = JSON.stringify([paths, state.activePath, settings.restoreSession]);
    if (key === sessionKey) return;
    sessionKey = key;
    sessionWriter.write({ paths, activePath: state.activePath, restoreSession: settings.restoreSession });
  }

  function setSettings(next: WorkspaceSettings): void {
    const restoreChanged = next.restoreSession !== settings.restoreSession;
    settings = { ...next };
    saver.setAutosave(next.autoSave);
    if (restoreChanged) writeSession();
  }

  const recoveryTarget: RecoveryTargetHost = {
    insertRecovered(recovered: RecoveredDocument) {
      const path = recovered.record.path;
      update((s) => {
        let next = ensureView(upsertDoc(s, recovered.record), recovered.record);
        next = setView(next, path, recovered.view);
        if (recovered.slice !== undefined) next = setSlice(next, path, recovered.slice);
        if (recovered.changed) next = setChanged(next, path, true);
        return next;
      });
      if (recovered.editedText !== undefined) edits.setEdit(path, recovered.editedText);
      host.preload?.(recovered.record.format, recovered.record);
    },
    activePath: () => getState().activePath,
    showError: host.showError,
  };

  const preparation: PreparationHost = {
    openDocuments: () => getState().openDocs,
    activePath: () => getState().activePath,
    isDirty: host.isDirty,
    getEdit: edits.getEditSnapshot,
    viewOf: (path) => getState().views[path],
    hooks: host.hooks,
    showError: host.showError,
    destroyWindow: async () => {
      host.flushAllViewState();
      saver.drafts.flushAll();
      await destroyWindow();
    },
  };

  /** "prepare-setup": packs the unsaved work for the installer and closes. */
  const prepareSetup = createSetupPreparation(preparation);

  /** "restore-setup": unpacks the installer's snapshot, then shows the window it kept hidden. */
  async function onRestoreSetup(): Promise<void> {
    const path = await restoreSetupRecovery(recoveryTarget);
    if (path !== null) host.activate(path);
    await showWindowOnce();
  }

  async function loadRecent(): Promise<void> {
    const recent = await listRecent();
    update((s) => ({ ...s, recent }));
  }

  const restoreHost: RestoreHost = {
    open: (path, opts) => host.open(path, opts),
    loadRecent,
    restoreDraft: (path, text) => {
      update((s) => restoreDraftIn(s, path));
      edits.setEdit(path, text);
    },
    activate: host.activate,
    restoreSetupRecovery: () => restoreSetupRecovery(recoveryTarget),
    toast: host.toast,
    restoreSession: () => settings.restoreSession,
    markStartupComplete: () => {
      sessionWriter.markStartupComplete();
    },
    setRestoring: (on) => update((s) => (s.restoring === on ? s : { ...s, restoring: on })),
  };

  let started = false;
  const stops: (() => void)[] = [];

  /**
   * Brings the workspace back once: the session, a setup snapshot and the files the system
   * asked for, with the setup events heard from the start.
   */
  async function startup(): Promise<void> {
    if (started) return;
    started = true;
    try {
      stops.push(await listenSetupEvents({ prepare: () => void prepareSetup(), restore: () => void onRestoreSetup() }));
    } catch {
      // Without the events the installer's restart simply finds no snapshot to take.
    }
    const outcome = await restoreAtStartup(restoreHost);
    stops.push(outcome.unlisten);
  }

  function dispose(): void {
    for (const stop of stops.splice(0)) stop();
  }

  return { writeSession, setSettings, startup, prepareSetup, onRestoreSetup, dispose };
}
