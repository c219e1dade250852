// The frame around the documents: title bar with the window buttons, status
// bar, empty state, content menu, distraction-free mode and popup placement.
export { ContentContextMenu, editableAt, hasSelection, type ContentContextMenuProps } from './ContentMenu';
export { DISTRACTION_FREE_CLASS, distractionFreeMessage, useDistractionFree, type DistractionFree, type DistractionFreeOptions } from './distractionFree';
export { DocumentStatusBar, type DocumentStatusBarProps } from './DocumentStatusBar';
export { EmptyState } from './EmptyState';
export { placeAtPoint, type PointPlacement } from './placement';
export { POPUP_EXIT_MS, PopupMenu, type PopupMenuProps } from './PopupMenu';
export { textStats, WORDS_PER_MINUTE, type TextStats } from './stats';
export { showsCounts, StatusBar, type StatusBarProps } from './StatusBar';
export { TitleBar, titleBarHeight, type TitleBarProps } from './TitleBar';
export { SCRIPTS_OFF_TOOLTIP, SCRIPTS_ON_TOOLTIP, ViewSwitch, type ViewSwitchProps } from './ViewSwitch';
export { useWindowMaximized, WindowButtons } from './WindowButtons';
export { windowDragHandlers, type DragRegionHandlers } from './windowDrag';
