// Menus, keyboard shortcuts and the command palette: the command list, the
// key bindings, the window's key handler, the palette, the document menus,
// the shortcuts dialog and the dropdown widgets panes build their toolbars
// from.
export { COMMANDS, commandById, commandTitle, runCommand } from './commands';
export type {
  ActiveDocument,
  Command,
  CommandContext,
  CommandGroup,
  CommandHost,
  CommandId,
  DocxFormatCommand,
  DocxMenuApi,
  TabEntry,
} from './commands';
export { commandKeys, HELP_SECTIONS, KEY_BINDINGS } from './keys';
export type { HelpSectionTitle, KeyBinding, KeyMatch } from './keys';
export { handleShortcut, isTextField, keyMatches, resolveShortcut, SHORTCUT_HELP, useGlobalShortcuts } from './shortcuts';
export type { KeyPress, ShortcutHelpRow, ShortcutHelpSection, ShortcutMatch } from './shortcuts';
export { isMacPlatform, keyCaps, shortcutLabel } from './platform';
export { fuzzyScore, PALETTE_LIMIT, rankByLabel } from './fuzzy';
export { paletteItems } from './paletteItems';
export type { PaletteItem } from './paletteItems';
export { CommandPalette, PALETTE_EXIT_MS, PALETTE_PLACEHOLDER } from './CommandPalette';
export type { CommandPaletteProps } from './CommandPalette';
export { ColorGrid, Dropdown, MenuItem, MenuSeparator, ToolbarButton, ToolbarGroup, ToolbarSeparator } from './Dropdown';
export type { ColorGridProps, DropdownProps, MenuItemProps, ToolbarButtonProps } from './Dropdown';
export { DocumentMenus, documentMenus } from './DocumentMenus';
export type { DocumentMenusProps, MenuEntry, MenuSpec } from './DocumentMenus';
export { HELP_EXIT_MS, ShortcutsHelp } from './ShortcutsHelp';
export type { ShortcutsHelpProps } from './ShortcutsHelp';
