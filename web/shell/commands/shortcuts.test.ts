import { afterEach, describe, expect, it } from 'vitest';
import { createElement } from 'react';
import { press, render } from '../testRender';
import type { CommandContext, CommandHost } from './commands';
import { keyCaps, shortcutLabel } from './platform';
import { handleShortcut, resolveShortcut, SHORTCUT_HELP, useGlobalShortcuts, type KeyPress } from './shortcuts';
import { activeDoc, context, fakeHost } from './testHost';

/** The key press a help-table row describes, as the platform's keyboard sends it. */
function pressFor(keys: string, mac: boolean): KeyPress {
  const parts = keys.split(' ');
  let last = parts[parts.length - 1]!;
  if (last === '1–9') last = '9';
  const shift = parts.includes('Shift');
  const ctrl = parts.includes('Ctrl');
  const letter = /^[A-Z]$/.test(last);
  return {
    key: letter ? (shift ? last : last.toLowerCase()) : last,
    code: letter ? `Key${last}` : undefined,
    ctrlKey: ctrl && !mac,
    metaKey: ctrl && mac,
    altKey: parts.includes('Alt'),
    shiftKey: shift,
    target: document.body,
  };
}

describe('the help table and the key handler agree', () => {
  const rows = SHORTCUT_HELP.flatMap((section) => section.rows).filter((row) => row.command);
  it.each(rows.flatMap((row) => [[row.keys, 'Linux', false, row.command] as const, [row.keys, 'macOS', true, row.command] as const]))(
    '%s on %s runs %s',
    (keys, _platform, mac, command) => {
      expect(resolveShortcut(pressFor(keys, mac))?.id).toBe(command);
    },
  );
});

it('takes the toolkit\'s Shift+Tab, which has no key name, for Ctrl+Shift+Tab', () => {
  const press: KeyPress = { key: 'Unidentified', code: 'Tab', ctrlKey: true, metaKey: false, altKey: false, shiftKey: true, target: document.body };
  expect(resolveShortcut(press)?.id).toBe('tabs.previous');
});

describe('labels', () => {
  it.each([
    ['Ctrl+Shift+S', false, 'Ctrl+Shift+S'],
    ['Ctrl+Shift+S', true, '⌘+⇧+S'],
    ['Control+Alt+I', true, '⌘+⌥+I'],
    ['Esc', true, 'esc'],
    // Only whole words change.
    ['Escape or Shifted', true, 'Escape or Shifted'],
  ])('%s (mac %s) reads %s', (text, mac, label) => {
    expect(shortcutLabel(text, mac)).toBe(label);
  });

  it('writes each key of a help combination in its own cap', () => {
    expect(keyCaps('Ctrl Shift T', true)).toEqual(['⌘', '⇧', 'T']);
    expect(keyCaps('Ctrl Alt I', false)).toEqual(['Ctrl', 'Alt', 'I']);
  });
});

describe('text fields', () => {
  const field = (html: string) => {
    const holder = document.createElement('div');
    holder.innerHTML = html;
    document.body.appendChild(holder);
    return holder.querySelector('[data-target]')!;
  };
  afterEach(() => {
    document.body.innerHTML = '';
  });

  it.each([
    ['<textarea data-target></textarea>', { key: 'v', ctrlKey: true }, null, 'file.openClipboard'],
    ['<input data-target>', { key: 'v', ctrlKey: true, shiftKey: true }, null, 'file.openClipboard'],
    ['<div contenteditable="true"><p data-target></p></div>', { key: 'z', code: 'KeyZ', altKey: true }, null, 'view.wordWrap'],
    ['<div class="cm-editor"><div data-target></div></div>', { key: '?', shiftKey: true }, null, 'view.help'],
    ['<select data-target></select>', { key: '?', shiftKey: true }, null, 'view.help'],
    // Keys that are not about typing still work inside a field.
    ['<textarea data-target></textarea>', { key: 's', ctrlKey: true }, 'file.save', 'file.save'],
    ['<textarea data-target></textarea>', { key: 'F3' }, 'edit.findNext', 'edit.findNext'],
  ])('%s: %j → inside %s, outside %s', (html, init, inside, outside) => {
    const base = { ctrlKey: false, metaKey: false, altKey: false, shiftKey: false };
    expect(resolveShortcut({ ...base, ...init, target: field(html) })?.id ?? null).toBe(inside);
    expect(resolveShortcut({ ...base, ...init, target: document.body })?.id ?? null).toBe(outside);
  });

  it('leaves Alt+Z inside a field to the field and toggles word wrap outside', async () => {
    const host = fakeHost();
    const textarea = field('<textarea data-target></textarea>');
    const inside = new KeyboardEvent('keydown', { key: 'z', code: 'KeyZ', altKey: true, bubbles: true, cancelable: true });
    textarea.dispatchEvent(inside);
    expect(handleShortcut(inside, host, context())).toBe(false);
    expect(inside.defaultPrevented).toBe(false);

    const outside = new KeyboardEvent('keydown', { key: 'z', code: 'KeyZ', altKey: true, cancelable: true });
    document.body.dispatchEvent(outside);
    expect(handleShortcut(outside, host, context())).toBe(true);
    expect(host.updateSettings).toHaveBeenCalledWith({ wordWrap: false });
  });
});

function keydown(key: string, init: KeyboardEventInit = {}): KeyboardEvent {
  return new KeyboardEvent('keydown', { key, cancelable: true, ...init });
}

describe('handleShortcut', () => {
  it.each([
    ['Ctrl+9 with three tabs goes to the third', 3, '/t1', '9', false, '/t3'],
    ['Ctrl+5 with three tabs does nothing', 3, '/t1', '5', false, null],
    ['Ctrl+Tab with one tab does nothing', 1, '/t1', 'Tab', false, null],
    ['Ctrl+Tab on the last of three wraps to the first', 3, '/t3', 'Tab', false, '/t1'],
    ['Ctrl+Shift+Tab on the first wraps to the last', 3, '/t1', 'Tab', true, '/t3'],
    ['Ctrl+Tab with none active starts from the first', 3, null, 'Tab', false, '/t1'],
  ])('%s', (_name, count, activePath, key, shiftKey, expected) => {
    const host = fakeHost();
    const ctx = context({ active: activePath ? { ...activeDoc('md'), path: activePath } : null }, count);
    const event = keydown(key, { ctrlKey: true, shiftKey });
    expect(handleShortcut(event, host, ctx)).toBe(true);
    expect(event.defaultPrevented).toBe(true);
    if (expected) expect(host.activate).toHaveBeenCalledWith(expected);
    else expect(host.activate).not.toHaveBeenCalled();
  });

  it('saves through the workspace, and claims Ctrl+S even when nothing can be saved', () => {
    const host = fakeHost();
    for (const format of ['md', 'html', 'docx'] as const) {
      expect(handleShortcut(keydown('s', { metaKey: true }), host, context({ active: activeDoc(format) }))).toBe(true);
      expect(host.save).toHaveBeenLastCalledWith(`/docs/a.${format}`);
    }
    // A Word document whose pane has not registered its menu yet, a PDF, and no document.
    for (const ctx of [context({ active: activeDoc('docx', '/docs/b.docx', false) }), context({ active: activeDoc('pdf') }), context()]) {
      const event = keydown('s', { ctrlKey: true });
      expect(handleShortcut(event, host, ctx)).toBe(true);
      expect(event.defaultPrevented).toBe(true);
    }
    expect(host.save).toHaveBeenCalledTimes(3);
  });

  it('opens find only when it can, replace only when the provider replaces, and steps an open bar', () => {
    const host = fakeHost();
    const md = activeDoc('md');
    handleShortcut(keydown('f', { ctrlKey: true }), host, context({ active: md, find: { open: false, canOpen: false, canReplace: false } }));
    handleShortcut(keydown('h', { ctrlKey: true }), host, context({ active: md, find: { open: false, canOpen: true, canReplace: false } }));
    expect(host.openFind).not.toHaveBeenCalled();
    handleShortcut(keydown('h', { ctrlKey: true }), host, context({ active: md }));
    expect(host.openFind).toHaveBeenCalledWith(true);

    const steps: unknown[] = [];
    const onStep = (event: Event) => steps.push((event as CustomEvent).detail);
    window.addEventListener('tessel:find-step', onStep);
    handleShortcut(keydown('F3', { shiftKey: true }), host, context({ active: md, find: { open: true, canOpen: true, canReplace: true } }));
    window.removeEventListener('tessel:find-step', onStep);
    expect(steps).toEqual([{ dir: -1 }]);
  });

  it('sends reload and F12 to the HTML pane by event', () => {
    const host = fakeHost();
    const seen: string[] = [];
    const names = ['tessel:html-reload', 'tessel:web-reload', 'tessel:html-toggle-source'];
    const onEvent = (event: Event) => seen.push(event.type);
    names.forEach((name) => window.addEventListener(name, onEvent));
    handleShortcut(keydown('F5'), host, context({ active: activeDoc('html') }));
    handleShortcut(keydown('r', { ctrlKey: true }), host, context({ active: activeDoc('web', 'web:https://example.com') }));
    handleShortcut(keydown('F12'), host, context({ active: activeDoc('html') }));
    handleShortcut(keydown('F5'), host, context({ active: activeDoc('md') }));
    names.forEach((name) => window.removeEventListener(name, onEvent));
    expect(seen).toEqual(names);
    expect(host.reload).toHaveBeenCalledWith('/docs/a.md');
  });

  it('leaves a key a pane already handled, and keys that are not the app’s, alone', () => {
    const host = fakeHost();
    const handled = keydown('s', { ctrlKey: true });
    handled.preventDefault();
    expect(handleShortcut(handled, host, context({ active: activeDoc('md') }))).toBe(false);
    for (const [key, init] of [['b', { ctrlKey: true }], ['a', { ctrlKey: true }], ['x', {}], ['F5', { shiftKey: true }]] as const) {
      const event = keydown(key, init);
      expect(handleShortcut(event, host, context({ active: activeDoc('md') }))).toBe(false);
      expect(event.defaultPrevented).toBe(false);
    }
    expect(host.save).not.toHaveBeenCalled();
  });
});

describe('useGlobalShortcuts', () => {
  function Keys({ host, ctx }: { host: CommandHost; ctx: CommandContext }) {
    useGlobalShortcuts(host, ctx);
    return null;
  }

  it('acts on the latest context and stops with the component', async () => {
    const host = fakeHost();
    const view = await render(createElement(Keys, { host, ctx: context({}, 2) }));
    await view.rerender(createElement(Keys, { host, ctx: context({}, 4) }));
    const event = await press(document.body, '9', { ctrlKey: true });
    expect(event.defaultPrevented).toBe(true);
    expect(host.activate).toHaveBeenCalledTimes(1);
    expect(host.activate).toHaveBeenCalledWith('/t4');
    await view.unmount();
    await press(document.body, '9', { ctrlKey: true });
    expect(host.activate).toHaveBeenCalledTimes(1);
  });

  it('opens the help with "?" outside fields', async () => {
    const host = fakeHost();
    const view = await render(createElement(Keys, { host, ctx: context() }));
    await press(document.body, '?', { shiftKey: true });
    expect(host.openShortcutsHelp).toHaveBeenCalledTimes(1);
    await view.unmount();
  });
});
