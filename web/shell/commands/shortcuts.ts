// The keyboard: the one window-wide key handler, the keys it knows, and the
// table the help dialog shows. Ctrl stands for Ctrl or Command throughout.
import { useEffect, useLayoutEffect, useRef } from 'react';
import { isTabKey } from '../workspace/dialogKeys';
import { runCommand, type CommandContext, type CommandHost, type CommandId } from './commands';

export interface ShortcutHelpRow {
  /** Space-separated keys, each drawn in its own key cap. */
  keys: string;
  action: string;
  /** The command the keys run through the key handler; absent for keys other parts own. */
  command?: CommandId;
}

export interface ShortcutHelpSection {
  title: string;
  rows: readonly ShortcutHelpRow[];
}

export const SHORTCUT_HELP: readonly ShortcutHelpSection[] = Object.freeze([
  {
    title: 'Files & tabs',
    rows: [
      { keys: 'Ctrl N', action: 'New text document', command: 'file.newText' },
      { keys: 'Ctrl O', action: 'Open file…', command: 'file.open' },
      { keys: 'Ctrl W', action: 'Close tab', command: 'tabs.close' },
      { keys: 'Ctrl Shift T', action: 'Reopen closed tab', command: 'file.reopenClosed' },
      { keys: 'Ctrl Tab', action: 'Next tab', command: 'tabs.next' },
      { keys: 'Ctrl Shift Tab', action: 'Previous tab', command: 'tabs.previous' },
      { keys: 'Ctrl 1–9', action: 'Jump to tab (9 = last)', command: 'tabs.jump' },
      { keys: 'Ctrl E', action: 'Toggle sidebar', command: 'view.sidebar' },
    ],
  },
  {
    title: 'Edit & save',
    rows: [
      { keys: 'Ctrl S', action: 'Save', command: 'file.save' },
      { keys: 'Ctrl Shift S', action: 'Save as…', command: 'file.saveAs' },
      { keys: 'Ctrl P', action: 'Print', command: 'file.print' },
      { keys: 'Ctrl F', action: 'Find', command: 'edit.find' },
      { keys: 'F3', action: 'Find next', command: 'edit.findNext' },
      { keys: 'Shift F3', action: 'Find previous', command: 'edit.findPrevious' },
      { keys: 'Ctrl H', action: 'Replace', command: 'edit.replace' },
      { keys: 'Alt Z', action: 'Toggle word wrap', command: 'view.wordWrap' },
    ],
  },
  {
    title: 'View',
    rows: [
      { keys: 'Ctrl 0', action: 'Reset font size', command: 'view.resetFontSize' },
      { keys: 'Ctrl Scroll', action: 'Zoom document' },
      { keys: 'Ctrl Shift F', action: 'Distraction-free reading', command: 'view.distractionFree' },
      { keys: 'Ctrl Shift P', action: 'Command palette', command: 'view.palette' },
      { keys: '?', action: 'This help', command: 'view.help' },
      { keys: 'Esc', action: 'Close find / dialog / help' },
    ],
  },
  {
    title: 'Inspect',
    rows: [
      { keys: 'Ctrl Alt I', action: 'Open devtools', command: 'inspect.devtools' },
      { keys: 'F12', action: 'Devtools, or source drawer on HTML', command: 'inspect.f12' },
    ],
  },
]);

/** The parts of a key press the handler reads. */
export type KeyPress = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey'> & {
  code?: string;
  target?: EventTarget | null;
};

export interface ShortcutMatch {
  id: CommandId;
  /** The tab number of "tabs.jump". */
  arg?: number;
}

/** Inside an input, a text area, a select, an editable element or a source editor. */
export function isTextField(target: EventTarget | null | undefined): boolean {
  if (!(target instanceof Element)) return false;
  return target.closest('input, textarea, select, [contenteditable="true"], .cm-editor') !== null;
}

const match = (id: CommandId, arg?: number): ShortcutMatch => (arg === undefined ? { id } : { id, arg });

/**
 * The command a key press stands for, or null when the key is not one of the
 * app's. A match is claimed even when its command cannot act now (no active
 * document, a format that cannot be saved), so the webview's own action for
 * the key never runs instead.
 */
export function resolveShortcut(event: KeyPress): ShortcutMatch | null {
  const ctrl = event.ctrlKey || event.metaKey;
  const { altKey: alt, shiftKey: shift } = event;
  const plain = !ctrl && !alt && !shift;
  const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
  const textField = isTextField(event.target);

  if ((event.key === 'F5' && plain) || (ctrl && key === 'r' && !alt)) return match('file.reload');
  if (event.key === 'F12' && plain) return match('inspect.f12');
  if (ctrl && (alt || shift) && (event.code === 'KeyI' || key === 'i')) return match('inspect.devtools');

  if (!ctrl) {
    if (event.key === 'F3' && !alt) return match(shift ? 'edit.findPrevious' : 'edit.findNext');
    // Option+Z types a character on macOS, so the physical key decides.
    if (alt && (event.code === 'KeyZ' || key === 'z') && !textField) return match('view.wordWrap');
    if (event.key === '?' && !alt && !textField) return match('view.help');
    return null;
  }

  if (key === 'v' && !alt) return textField ? null : match('file.openClipboard');
  if (isTabKey(event)) return match(shift ? 'tabs.previous' : 'tabs.next');
  if (key === 't' && shift) return match('file.reopenClosed');
  if (/^[1-9]$/.test(key) && !shift && !alt) return match('tabs.jump', Number(key));
  if (key === 'e' && !shift && !alt) return match('view.sidebar');
  if (key === 'n') return match('file.newText');
  if (key === 'o') return match('file.open');
  if (key === 'p' && shift) return match('view.palette');
  if (key === 'f' && shift) return match('view.distractionFree');

  // The rest act on the active document; their commands check that one exists.
  if (key === '0') return match('view.resetFontSize');
  if (key === 'f' || key === 'g') return match('edit.find');
  if (key === 'h') return match('edit.replace');
  if (key === 'w') return match('tabs.close');
  if (key === 'p') return match('file.print');
  if (key === 's') return match(shift ? 'file.saveAs' : 'file.save');
  return null;
}

/**
 * Runs the app's command for a key press and prevents the key's default;
 * answers whether the key was the app's. A key a focused pane has already
 * handled (default prevented) stays the pane's.
 */
export function handleShortcut(event: KeyboardEvent, host: CommandHost, ctx: CommandContext): boolean {
  if (event.defaultPrevented) return false;
  const found = resolveShortcut(event);
  if (!found) return false;
  event.preventDefault();
  runCommand(found.id, host, ctx, found.arg);
  return true;
}

/**
 * Installs the window's one key handler for the life of the component; every
 * key press reads the latest host and context passed in.
 */
export function useGlobalShortcuts(host: CommandHost, context: CommandContext): void {
  const latest = useRef({ host, context });
  useLayoutEffect(() => {
    latest.current = { host, context };
  });
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      handleShortcut(event, latest.current.host, latest.current.context);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}
