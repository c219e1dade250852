// Window events between the workspace and the panes.

/** Workspace → pane. "print" and "html-select-all" are cancelable: a pane that handles them cancels. */
export const PANE_EVENTS = {
  print: 'tessel:print',
  undo: 'tessel:undo',
  redo: 'tessel:redo',
  htmlSelectAll: 'tessel:html-select-all',
  htmlReload: 'tessel:html-reload',
  webReload: 'tessel:web-reload',
  htmlToggleSource: 'tessel:html-toggle-source',
} as const;

/** Pane → workspace: detail is a URL text or `{url, background: true}`. */
export const OPEN_URL_TAB_EVENT = 'tessel:open-url-tab';

export type PaneEventName = (typeof PANE_EVENTS)[keyof typeof PANE_EVENTS];

/** Dispatches a workspace → pane event; answers false when a pane cancelled it (it acted itself). */
export function dispatchPaneEvent(name: PaneEventName): boolean {
  const cancelable = name === PANE_EVENTS.print || name === PANE_EVENTS.htmlSelectAll;
  return window.dispatchEvent(new Event(name, { cancelable }));
}
