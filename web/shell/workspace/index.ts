// The document workspace: open documents, their edits and views, the ways they
// are opened and closed, and the host that shows each one in its pane.
export { createWorkspaceController, useWorkspaceState, VIEW_STATE_DELAY_MS } from './controller';
export type { ControllerOptions, OpenOptions, PrintFunction, SaveFunction, WorkspaceController, WorkspaceSettings } from './controller';
export type * from './descriptor';
export { EditStore, LIVE_EDIT_DELAY_MS, useLiveEdit } from './edits';
export type * from './paneProps';
export { PaneHost } from './PaneHost';
export { findTraits, isDirty, paneFor, preloadPane, warmPane, zoomRule } from './registry';
export { rememberUrl, recentUrls } from './recentUrls';
export * from './rules';
export type * from './types';
export { Workspace } from './Workspace';
export type { WorkspaceProps } from './Workspace';
export { dispatchPaneEvent, OPEN_URL_TAB_EVENT, PANE_EVENTS } from './events';
export type { PaneEventName } from './events';
export { useActiveTitles } from './titles';
