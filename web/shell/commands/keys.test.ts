import { afterEach, describe, expect, it } from 'vitest';
import { COMMANDS, type CommandId } from './commands';
import { commandKeys, KEY_BINDINGS, type KeyMatch } from './keys';
import { keyMatches, resolveShortcut, SHORTCUT_HELP, type KeyPress } from './shortcuts';

const MODIFIERS = ['Ctrl', 'Shift', 'Alt'];

/**
 * The key presses a written combination ("Ctrl+Shift+S") stands for, as a US
 * keyboard sends them outside any text field, with the tab number for "1–9".
 */
function pressesFor(keys: string, mac: boolean): { press: KeyPress; arg?: number }[] {
  const parts = keys.split('+');
  const last = parts[parts.length - 1]!;
  const shift = parts.includes('Shift');
  const ctrl = parts.includes('Ctrl');
  const press = (key: string, code?: string): KeyPress => ({
    key,
    code,
    ctrlKey: ctrl && !mac,
    metaKey: ctrl && mac,
    altKey: parts.includes('Alt'),
    shiftKey: shift,
    target: document.body,
  });
  expect(parts.slice(0, -1).every((part) => MODIFIERS.includes(part)), keys).toBe(true);
  if (last === '1–9') return [1, 5, 9].map((n) => ({ press: press(String(n), `Digit${n}`), arg: n }));
  if (/^[A-Z]$/.test(last)) return [{ press: press(shift ? last : last.toLowerCase(), `Key${last}`) }];
  return [{ press: press(last, last === 'Tab' ? 'Tab' : undefined) }];
}

/** Every press a match entry claims, with each modifier it leaves open both up and down. */
function pressesOf(match: KeyMatch): KeyPress[] {
  const either = (value: boolean | undefined) => (value === undefined ? [false, true] : [value]);
  const letter = /^[a-z]$/.test(match.key);
  return either(match.shift).flatMap((shiftKey) =>
    either(match.alt).map((altKey) => ({
      key: letter && shiftKey ? match.key.toUpperCase() : match.key,
      code: match.code ?? (letter ? `Key${match.key.toUpperCase()}` : /^\d$/.test(match.key) ? `Digit${match.key}` : undefined),
      ctrlKey: match.ctrl,
      metaKey: false,
      altKey,
      shiftKey,
      target: document.body,
    })),
  );
}

const matched = KEY_BINDINGS.filter((binding) => binding.match);

describe('the key table, the hints, the help and the key handler agree', () => {
  it.each(matched.flatMap((binding) => [[binding.keys, 'Linux', binding.command, false] as const, [binding.keys, 'macOS', binding.command, true] as const]))(
    'the hint %s on %s runs %s',
    (keys, _platform, command, mac) => {
      for (const { press, arg } of pressesFor(keys, mac)) {
        expect(resolveShortcut(press)).toEqual(arg === undefined ? { id: command } : { id: command, arg });
      }
    },
  );

  it('gives each command at most one row, and every command it names exists', () => {
    const commands = KEY_BINDINGS.flatMap((binding) => (binding.command ? [binding.command] : []));
    expect(new Set(commands).size).toBe(commands.length);
    const known = new Set<CommandId>(COMMANDS.map((command) => command.id));
    expect(commands.filter((id) => !known.has(id))).toEqual([]);
  });

  it('lists each help row that runs a command under that command\'s hint', () => {
    const rows = SHORTCUT_HELP.flatMap((section) => section.rows).filter((row) => row.command);
    expect(rows.length).toBeGreaterThan(0);
    for (const row of rows) expect(row.keys.split(' ').join('+'), row.action).toBe(commandKeys(row.command!));
  });

  it('claims no key press for two rows', () => {
    for (const binding of matched) {
      expect(binding.command, binding.keys).toBeDefined();
      for (const press of binding.match!.flatMap(pressesOf)) {
        const claimants = matched.filter((other) => other.match!.some((match) => keyMatches(match, press))).map((other) => other.command);
        expect(claimants, JSON.stringify({ ...press, target: undefined })).toEqual([binding.command]);
      }
    }
  });
});

describe('keys shown as hints only', () => {
  afterEach(() => {
    document.body.innerHTML = '';
  });

  // The focused field, the source editor or the Word pane handles these keys; outside text fields Ctrl+V opens from the clipboard.
  it.each([
    ['edit.undo', 'Ctrl+Z', null],
    ['edit.redo', 'Ctrl+Y', null],
    ['edit.cut', 'Ctrl+X', null],
    ['edit.copy', 'Ctrl+C', null],
    ['edit.paste', 'Ctrl+V', 'file.openClipboard'],
    ['edit.selectAll', 'Ctrl+A', null],
    ['format.bold', 'Ctrl+B', null],
    ['format.italic', 'Ctrl+I', null],
    ['format.underline', 'Ctrl+U', null],
  ] as const)('%s shows %s, left alone in a text field and running %s outside', (command, keys, outside) => {
    expect(commandKeys(command)).toBe(keys);
    const textarea = document.body.appendChild(document.createElement('textarea'));
    for (const { press } of pressesFor(keys, false)) {
      expect(resolveShortcut({ ...press, target: textarea })).toBeNull();
      expect(resolveShortcut(press)?.id ?? null).toBe(outside);
    }
  });
});
