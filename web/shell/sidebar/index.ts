// The sidebar: the open documents as tabs and the ways to open more.
export { badgeText, FORMAT_BADGES, FormatBadge } from './badge';
export { Sidebar, SIDEBAR_WIDTH } from './Sidebar';
export { sidebarOrder, TabList } from './TabList';
