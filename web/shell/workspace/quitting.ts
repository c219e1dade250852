// Quitting: unsaved work that would be lost holds the window open and asks.
import { closeAnswered, destroyWindow } from '../bridge';
import { flushPendingEdits, quitCheck } from '../saving';
import type { Core } from './core';

export function createQuitting(core: Core) {
  const { update, getState } = core;

  /**
   * The window was asked to close. Documents whose local drafts come back never
   * hold it; any other unsaved document brings up the quit dialog.
   */
  function onCloseRequested(): void {
    void closeAnswered();
    flushPendingEdits();
    const check = quitCheck(getState().openDocs, core.isDirty, core.titleFor);
    if (!check.block) {
      quitNow();
      return;
    }
    update((s) => ({ ...s, quitPrompt: check.names }));
  }

  function answerQuit(quit: boolean): void {
    update((s) => (s.quitPrompt === null ? s : { ...s, quitPrompt: null }));
    if (quit) quitNow();
  }

  function quitNow(): void {
    core.ops.flushAllViewState();
    core.ops.saver.drafts.flushAll();
    void destroyWindow();
  }

  return { onCloseRequested, answerQuit };
}
