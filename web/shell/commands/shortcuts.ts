// The keyboard: the one window-wide key handler and the table the help dialog
// shows, both read from the key bindings (keys.ts). Ctrl stands for Ctrl or
// Command throughout.
import { useEffect, useLayoutEffect, useRef } from 'react';
import { runCommand, type CommandContext, type CommandHost, type CommandId } from './commands';
import { HELP_SECTIONS, KEY_BINDINGS, type KeyMatch } from './keys';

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

export const SHORTCUT_HELP: readonly ShortcutHelpSection[] = Object.freeze(
  HELP_SECTIONS.map((title) => ({
    title,
    rows: KEY_BINDINGS.flatMap(({ keys, help, command }): ShortcutHelpRow[] => {
      if (help?.section !== title) return [];
      const row: ShortcutHelpRow = { keys: keys.split('+').join(' '), action: help.action };
      if (command) row.command = command;
      return [row];
    }),
  })),
);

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

/** Whether a key press is one a binding claims. */
export function keyMatches(match: KeyMatch, event: KeyPress): boolean {
  const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
  return (
    (key === match.key || (match.code !== undefined && event.code === match.code)) &&
    (event.ctrlKey || event.metaKey) === match.ctrl &&
    (match.shift === undefined || event.shiftKey === match.shift) &&
    (match.alt === undefined || event.altKey === match.alt) &&
    !(match.outsideText && isTextField(event.target))
  );
}

/**
 * The command a key press stands for, or null when the key is not one of the
 * app's. A match is claimed even when its command cannot act now (no active
 * document, a format that cannot be saved), so the webview's own action for
 * the key never runs instead.
 */
export function resolveShortcut(event: KeyPress): ShortcutMatch | null {
  for (const { command, match = [] } of KEY_BINDINGS) {
    const found = match.find((candidate) => keyMatches(candidate, event));
    if (command && found) return found.arg === undefined ? { id: command } : { id: command, arg: found.arg };
  }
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
