// The app's key bindings in one table. The window's key handler matches key
// presses against it, menus and the palette take each command's hint from it,
// and the "Keyboard shortcuts" dialog lists its rows. Ctrl stands for Ctrl or
// Command throughout.
import type { CommandId } from './commands';

/** One key press a binding claims. A modifier left out may be up or down. */
export interface KeyMatch {
  /** The key as typed, letters in lower case ("s", "F3", "?", "Tab"). */
  key: string;
  /** The physical key, which matches whatever character it types. */
  code?: string;
  /** Ctrl or Command. */
  ctrl: boolean;
  shift?: boolean;
  alt?: boolean;
  /** Only outside text fields; inside one the key is the field's. */
  outsideText?: boolean;
  /** The number the command runs with (the tab of "tabs.jump"). */
  arg?: number;
}

export type HelpSectionTitle = 'Files & tabs' | 'Edit & save' | 'View' | 'Inspect';

/** The help dialog's sections, in order. */
export const HELP_SECTIONS: readonly HelpSectionTitle[] = ['Files & tabs', 'Edit & save', 'View', 'Inspect'];

export interface KeyBinding {
  /** The command the keys run; absent for keys other parts of the app own. */
  command?: CommandId;
  /** The keys as written, "+" between them ("Ctrl+Shift+S"): the command's hint, and the help dialog's key caps. */
  keys: string;
  /** The presses the window's key handler claims; absent when it leaves the keys to a pane or the webview. */
  match?: readonly KeyMatch[];
  /** Where the help dialog lists the keys and what it calls them; absent for keys it does not list. */
  help?: { section: HelpSectionTitle; action: string };
}

const TAB_DIGITS = [1, 2, 3, 4, 5, 6, 7, 8, 9];

/**
 * Every binding, one row each. The key handler takes the first row that
 * matches a press, but the rows' conditions keep them apart (Ctrl+F is find
 * only without Shift, as Ctrl+Shift+F is distraction-free), so order counts
 * only for matches by physical key. The help dialog lists each section's rows
 * in table order.
 */
export const KEY_BINDINGS: readonly KeyBinding[] = Object.freeze([
  { command: 'file.reload', keys: 'F5', match: [{ key: 'F5', ctrl: false, shift: false, alt: false }, { key: 'r', ctrl: true, alt: false }] },
  // By the physical I key too, so this row comes before the other Ctrl rows:
  // on a layout where that key types another of their letters, it stays devtools.
  {
    command: 'inspect.devtools',
    keys: 'Ctrl+Alt+I',
    match: [
      { key: 'i', code: 'KeyI', ctrl: true, alt: true },
      { key: 'i', code: 'KeyI', ctrl: true, shift: true, alt: false },
    ],
    help: { section: 'Inspect', action: 'Open devtools' },
  },

  { command: 'file.newText', keys: 'Ctrl+N', match: [{ key: 'n', ctrl: true }], help: { section: 'Files & tabs', action: 'New text document' } },
  { command: 'file.open', keys: 'Ctrl+O', match: [{ key: 'o', ctrl: true }], help: { section: 'Files & tabs', action: 'Open file…' } },
  // Ctrl+V opens what the clipboard holds; in a text field it is the field's paste.
  { command: 'file.openClipboard', keys: 'Ctrl+Shift+V', match: [{ key: 'v', ctrl: true, alt: false, outsideText: true }] },
  { command: 'tabs.close', keys: 'Ctrl+W', match: [{ key: 'w', ctrl: true }], help: { section: 'Files & tabs', action: 'Close tab' } },
  { command: 'file.reopenClosed', keys: 'Ctrl+Shift+T', match: [{ key: 't', ctrl: true, shift: true }], help: { section: 'Files & tabs', action: 'Reopen closed tab' } },
  // WebKitGTK sends Shift+Tab without a key name, so the physical key decides.
  { command: 'tabs.next', keys: 'Ctrl+Tab', match: [{ key: 'Tab', code: 'Tab', ctrl: true, shift: false }], help: { section: 'Files & tabs', action: 'Next tab' } },
  {
    command: 'tabs.previous',
    keys: 'Ctrl+Shift+Tab',
    match: [{ key: 'Tab', code: 'Tab', ctrl: true, shift: true }],
    help: { section: 'Files & tabs', action: 'Previous tab' },
  },
  {
    command: 'tabs.jump',
    keys: 'Ctrl+1–9',
    match: TAB_DIGITS.map((n) => ({ key: String(n), ctrl: true, shift: false, alt: false, arg: n })),
    help: { section: 'Files & tabs', action: 'Jump to tab (9 = last)' },
  },
  { command: 'view.sidebar', keys: 'Ctrl+E', match: [{ key: 'e', ctrl: true, shift: false, alt: false }], help: { section: 'Files & tabs', action: 'Toggle sidebar' } },

  { command: 'file.save', keys: 'Ctrl+S', match: [{ key: 's', ctrl: true, shift: false }], help: { section: 'Edit & save', action: 'Save' } },
  { command: 'file.saveAs', keys: 'Ctrl+Shift+S', match: [{ key: 's', ctrl: true, shift: true }], help: { section: 'Edit & save', action: 'Save as…' } },
  { command: 'file.print', keys: 'Ctrl+P', match: [{ key: 'p', ctrl: true, shift: false }], help: { section: 'Edit & save', action: 'Print' } },
  {
    command: 'edit.find',
    keys: 'Ctrl+F',
    match: [
      { key: 'f', ctrl: true, shift: false },
      { key: 'g', ctrl: true },
    ],
    help: { section: 'Edit & save', action: 'Find' },
  },
  { command: 'edit.findNext', keys: 'F3', match: [{ key: 'F3', ctrl: false, shift: false, alt: false }], help: { section: 'Edit & save', action: 'Find next' } },
  { command: 'edit.findPrevious', keys: 'Shift+F3', match: [{ key: 'F3', ctrl: false, shift: true, alt: false }], help: { section: 'Edit & save', action: 'Find previous' } },
  { command: 'edit.replace', keys: 'Ctrl+H', match: [{ key: 'h', ctrl: true }], help: { section: 'Edit & save', action: 'Replace' } },
  // Option+Z types a character on macOS, so the physical key decides.
  {
    command: 'view.wordWrap',
    keys: 'Alt+Z',
    match: [{ key: 'z', code: 'KeyZ', ctrl: false, alt: true, outsideText: true }],
    help: { section: 'Edit & save', action: 'Toggle word wrap' },
  },

  { command: 'view.resetFontSize', keys: 'Ctrl+0', match: [{ key: '0', ctrl: true }], help: { section: 'View', action: 'Reset font size' } },
  { keys: 'Ctrl+Scroll', help: { section: 'View', action: 'Zoom document' } },
  {
    command: 'view.distractionFree',
    keys: 'Ctrl+Shift+F',
    match: [{ key: 'f', ctrl: true, shift: true }],
    help: { section: 'View', action: 'Distraction-free reading' },
  },
  { command: 'view.palette', keys: 'Ctrl+Shift+P', match: [{ key: 'p', ctrl: true, shift: true }], help: { section: 'View', action: 'Command palette' } },
  { command: 'view.help', keys: '?', match: [{ key: '?', ctrl: false, alt: false, outsideText: true }], help: { section: 'View', action: 'This help' } },
  { keys: 'Esc', help: { section: 'View', action: 'Close find / dialog / help' } },

  { command: 'inspect.f12', keys: 'F12', match: [{ key: 'F12', ctrl: false, shift: false, alt: false }], help: { section: 'Inspect', action: 'Devtools, or source drawer on HTML' } },

  // Hints only: the focused field, the source editor or the Word pane handles these keys itself.
  { command: 'edit.undo', keys: 'Ctrl+Z' },
  { command: 'edit.redo', keys: 'Ctrl+Y' },
  { command: 'edit.cut', keys: 'Ctrl+X' },
  { command: 'edit.copy', keys: 'Ctrl+C' },
  { command: 'edit.paste', keys: 'Ctrl+V' },
  { command: 'edit.selectAll', keys: 'Ctrl+A' },
  { command: 'format.bold', keys: 'Ctrl+B' },
  { command: 'format.italic', keys: 'Ctrl+I' },
  { command: 'format.underline', keys: 'Ctrl+U' },
] satisfies KeyBinding[]);

/** The keys a command's hint shows ("Ctrl+Shift+S"), before platform symbols; undefined for a command without keys. */
export function commandKeys(id: CommandId): string | undefined {
  return KEY_BINDINGS.find((binding) => binding.command === id)?.keys;
}
