// Activation, the tab order, and closing and reopening tabs.
import { revokePath } from '../bridge';
import { closeAllPlan, closePlan, flushPendingEdits } from '../saving';
import type { Core } from './core';
import { paneFor } from './registry';
import { activate as activateIn, closeDoc, moveTab, popClosed } from './state';
import type { ClosedTab } from './types';

export function createClosing(core: Core) {
  const { update, edits, doc, getState } = core;

  function activate(path: string): void {
    update((s) => activateIn(s, path));
  }

  /** Moves the tab of `from` before or after the tab of `to`. */
  function reorder(from: string, to: string, position: 'before' | 'after'): void {
    update((s) => moveTab(s, from, to, position));
  }

  function requestClose(path: string): void {
    const record = doc(path);
    if (!record) return;
    flushPendingEdits();
    const plan = closePlan(record, core.isDirty(record), getState().activePath);
    if (plan.close) {
      doClose(path);
      return;
    }
    if (plan.activateFirst) activate(path);
    if (paneFor(record.format).close?.ask?.(record, core.ops.hooks)) return;
    update((s) => ({ ...s, closePrompt: path }));
  }

  function doClose(path: string): void {
    if (!doc(path)) return;
    // Where the user left the document is kept before its state goes.
    core.ops.flushViewState(path);
    core.ops.saver.onClosed(path);
    let released: string[] = [];
    update((s) => {
      const result = closeDoc(s, path);
      released = result.released;
      return result.state;
    });
    edits.setEdit(path, undefined);
    core.ops.forgetRegistrations(path);
    for (const grant of released) void revokePath(grant);
  }

  function closeAll(): void {
    flushPendingEdits();
    const plan = closeAllPlan(getState().openDocs, core.isDirty);
    for (const path of plan.closeNow) doClose(path);
    if (plan.ask === null) return;
    activate(plan.ask);
    requestClose(plan.ask);
  }

  async function reopenLastClosed(): Promise<void> {
    let entry: ClosedTab | null = null;
    update((s) => {
      const result = popClosed(s);
      entry = result.entry;
      return result.state;
    });
    const popped = entry as ClosedTab | null;
    if (!popped) return;
    if (popped.url !== undefined) core.ops.openLiveUrl(popped.url);
    else if (doc(popped.path)) activate(popped.path);
    else await core.ops.open(popped.path);
  }

  return { activate, reorder, requestClose, doClose, closeAll, reopenLastClosed };
}
