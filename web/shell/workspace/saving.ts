// The workspace's side of saving: the host the saver and the panes' hooks act
// through, the save commands of the UI, the "Save changes?" answer and printing.
import { answerSaveChanges, createSaver, flushPendingEdits, onPrint, type CloseChoice, type SaveHost } from '../saving';
import type { Core } from './core';
import type { PaneHooksContext } from './descriptor';
import { paneFor } from './registry';
import type { createRegistrations } from './registrations';
import { replaceDoc, setChanged, setSlice } from './state';

type Registrations = ReturnType<typeof createRegistrations>;

export function createSaving(core: Core, registrations: Registrations) {
  const { update, edits, doc, getState } = core;

  const saveHost: SaveHost = {
    getDocument: (path) => doc(path),
    openDocuments: () => getState().openDocs,
    activePath: () => getState().activePath,
    isDirty: core.isDirty,
    titleFor: core.titleFor,
    getEdit: edits.getEditSnapshot,
    setEdit: (path, text) => edits.setEdit(path, text),
    writeEditsLive: edits.writeEditsLive,
    replaceDocument: (oldPath, record) => {
      update((s) => replaceDoc(s, oldPath, record));
      if (record.path !== oldPath) registrations.forgetRegistrations(oldPath);
    },
    setFingerprint: (path, fingerprint) =>
      update((s) => {
        if (fingerprint) return { ...s, fingerprints: { ...s.fingerprints, [path]: fingerprint } };
        if (!(path in s.fingerprints)) return s;
        const fingerprints = { ...s.fingerprints };
        delete fingerprints[path];
        return { ...s, fingerprints };
      }),
    setChanged: (path, on) => update((s) => setChanged(s, path, on)),
    slice: (path) => getState().paneState[path],
    setSlice: (path, change) => update((s) => (s.openDocs.some((d) => d.path === path) ? setSlice(s, path, change(s.paneState[path])) : s)),
    markSelfSaved: (path) => core.ops.markSelfSaved(path),
    beginWrite: (path) => core.ops.beginWrite(path),
    setConflict: (conflict) => update((s) => ({ ...s, conflict })),
    activate: (path) => core.ops.activate(path),
    refreshRecent: () => core.ops.refreshRecent(),
    close: (path) => core.ops.doClose(path),
    saveFunction: registrations.saveFunctionFor,
    printFunction: registrations.printFunctionFor,
    menu: registrations.docxMenuFor,
    showError: (text) => core.setError(text),
    toast: core.toast,
  };
  const saver = createSaver(saveHost);
  const hooks: PaneHooksContext = { host: saveHost, saver };

  /** Saves a document where it is (a draft goes to Save As); answers the saved path or null. */
  function onSave(path: string, opts: { silent?: boolean } = {}): Promise<string | null> {
    flushPendingEdits();
    const record = doc(path);
    return record ? saver.onSave(record, opts) : Promise.resolve(null);
  }

  function onSaveAs(path: string): Promise<string | null> {
    flushPendingEdits();
    const record = doc(path);
    return record ? saver.onSaveAs(record) : Promise.resolve(null);
  }

  /** The save command of the UI (Ctrl+S, the status bar, the panes' own save): the pane may save its own way. */
  async function saveCommand(path: string): Promise<void> {
    flushPendingEdits();
    const record = doc(path);
    if (!record) return;
    const own = paneFor(record.format).saving?.command;
    if (own) await own(record, hooks);
    else await saver.onSave(record);
  }

  /** Whether saving applies to the document now (a pane may need to register first). */
  function canSaveNow(path: string): boolean {
    const record = doc(path);
    if (!record) return false;
    const ready = paneFor(record.format).saving?.ready;
    return ready ? ready(record, hooks) : true;
  }

  /** Whether the print command applies to the document now. */
  function canPrintNow(path: string, printable: boolean): boolean {
    const record = doc(path);
    if (!record) return false;
    const ready = paneFor(record.format).printReady;
    return printable || (ready ? ready(record, hooks) : false);
  }

  async function answerClosePrompt(choice: CloseChoice): Promise<void> {
    const path = getState().closePrompt;
    update((s) => ({ ...s, closePrompt: null }));
    if (path === null) return;
    await answerSaveChanges(path, choice, { getDocument: (p) => doc(p), close: (p) => core.ops.doClose(p) }, saver);
  }

  /** The print command (Ctrl+P). */
  function print(path: string): Promise<void> {
    const record = doc(path);
    return record ? onPrint(record, hooks) : Promise.resolve();
  }

  /** The `onChange` of text panes: the live edit, autosave and the local draft. */
  function onTextChange(path: string, text: string): void {
    saver.onTxtChange(path, doc(path)?.content ?? '', text);
  }

  /** The pane changed the document's content itself: unsaved now, and due for autosave. */
  function markChanged(path: string): void {
    update((s) => setChanged(s, path, true));
    saver.scheduleAutosave(path);
  }

  return {
    saver,
    hooks,
    onSave,
    onSaveAs,
    saveCommand,
    canSaveNow,
    canPrintNow,
    answerClosePrompt,
    print,
    onTextChange,
    markChanged,
  };
}
