// The sidebar: the open documents as tabs (or a rail), its menus, and the ways to open more.
export { AppearancePanel, type AppearancePanelProps } from './AppearancePanel';
export { badgeText, FORMAT_BADGES, FormatBadge } from './badge';
export {
  clampWidth,
  COLLAPSE_AT_PX,
  COMPACT_QUERY,
  RAIL_WIDTH,
  SIDEBAR_DEFAULT_WIDTH,
  SIDEBAR_MAX_WIDTH,
  SIDEBAR_MIN_WIDTH,
  storedOpen,
  storedWidth,
  TOGGLE_SIDEBAR_EVENT,
  useSidebarLayout,
  type SidebarLayout,
} from './layout';
export { DRAG_THRESHOLD_PX, useTabDrag, type DropPosition, type DropTarget, type Reorder, type TabDrag } from './drag';
export { clearRecentFiles, PlusMenuItems, RECENT_MENU_LIMIT, RecentMenuItems } from './menus';
export { breadcrumbs, commonFolder, fileName, folderPath, relativePath } from './paths';
export { RAIL_CLOSE_HIDE_MS, RailTabs, type RailTabsProps } from './RailTabs';
export { FILTER_FROM, Sidebar, SIDEBAR_WIDTH, type SidebarProps } from './Sidebar';
export { COPIED, COPY_FAILED, copyText, TabContextMenu, type TabContextMenuProps, type TabMenuTarget } from './TabContextMenu';
export { matchesFilter, sidebarOrder, TabList, type OpenTabMenu, type TabListProps } from './TabList';
