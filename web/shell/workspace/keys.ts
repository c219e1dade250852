// The workspace's own keys: tabs, opening, saving, printing, closing and reloading. Ctrl stands
// for Ctrl or Command.
import type { WorkspaceController } from './controller';
import { dispatchPaneEvent, PANE_EVENTS } from './events';
import { stepTab, tabAt } from './rules';

/** Inside an input, a text area, a select, an editable element or a source editor. */
export function isTextField(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  return target.closest('input, textarea, select, [contenteditable="true"], .cm-editor') !== null;
}

/**
 * Runs the workspace action of a key press; answers true when the key was
 * handled. The find keys (Ctrl+F, G, H and F3) belong to the find controller.
 */
export function handleWorkspaceKey(controller: WorkspaceController, event: KeyboardEvent): boolean {
  const state = controller.getState();
  const ctrl = event.ctrlKey || event.metaKey;
  const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
  const active = state.activePath;
  const paths = state.openDocs.map((doc) => doc.path);
  const activeDoc = state.openDocs.find((doc) => doc.path === active);

  if ((key === 'F5' && !ctrl && !event.shiftKey && !event.altKey) || (ctrl && key === 'r' && !event.altKey)) {
    if (activeDoc?.format === 'html') dispatchPaneEvent(PANE_EVENTS.htmlReload);
    else if (activeDoc?.format === 'web') dispatchPaneEvent(PANE_EVENTS.webReload);
    else if (activeDoc) void controller.reload(activeDoc.path);
    return true;
  }
  if (!ctrl) return false;

  if (key === 'v' && !event.altKey && !isTextField(event.target)) {
    void controller.openFromClipboard();
    return true;
  }
  if (key === 'Tab') {
    const next = stepTab(paths, active, event.shiftKey ? -1 : 1);
    if (next) controller.activate(next);
    return true;
  }
  if (key === 't' && event.shiftKey) {
    void controller.reopenLastClosed();
    return true;
  }
  if (/^[1-9]$/.test(key) && !event.shiftKey && !event.altKey) {
    const target = tabAt(paths, Number(key));
    if (target) controller.activate(target);
    return true;
  }
  if (event.altKey) return false;
  if (key === 'n' && !event.shiftKey) {
    controller.newDocument('txt');
    return true;
  }
  if (key === 'o' && !event.shiftKey) {
    void controller.onOpenDialog();
    return true;
  }
  if (!activeDoc) return false;
  if (key === 'w' && !event.shiftKey) {
    controller.requestClose(activeDoc.path);
    return true;
  }
  if (key === 's') {
    if (event.shiftKey) void controller.onSaveAs(activeDoc.path);
    else void controller.saveCommand(activeDoc.path);
    return true;
  }
  if (key === 'p' && !event.shiftKey) {
    void controller.print(activeDoc.path);
    return true;
  }
  return false;
}
