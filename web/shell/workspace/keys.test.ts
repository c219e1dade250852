import { beforeEach, expect, it, vi } from 'vitest';
import { createWorkspaceController, type WorkspaceController } from './controller';
import { handleWorkspaceKey } from './keys';
import { CLIPBOARD_EMPTY } from './rules';

let ws: WorkspaceController;
let toasts: string[];

function withDrafts(count: number) {
  toasts = [];
  ws = createWorkspaceController({ notify: (text) => toasts.push(text) });
  for (let i = 0; i < count; i += 1) ws.newDocument('txt');
}

function press(key: string, init: KeyboardEventInit = {}, target: EventTarget = window) {
  const event = new KeyboardEvent('keydown', { key, ctrlKey: true, cancelable: true, ...init });
  Object.defineProperty(event, 'target', { value: target });
  return handleWorkspaceKey(ws, event);
}

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

it.each([
  // tabs, active before, key, modifiers, handled, active after
  [3, 'untitled:2', '9', {}, true, 'untitled:3'],
  [3, 'untitled:3', '1', {}, true, 'untitled:1'],
  [3, 'untitled:1', '5', {}, true, 'untitled:1'],
  [3, 'untitled:3', 'Tab', {}, true, 'untitled:1'],
  [3, 'untitled:1', 'Tab', { shiftKey: true }, true, 'untitled:3'],
  [1, 'untitled:1', 'Tab', {}, true, 'untitled:1'],
  [2, 'untitled:1', 'Tab', { metaKey: true, ctrlKey: false }, true, 'untitled:2'],
  [2, 'untitled:1', 'Tab', { ctrlKey: false }, false, 'untitled:1'],
  [2, 'untitled:1', '2', { altKey: true }, false, 'untitled:1'],
] as const)('%d tabs, on %s, key %s %o', (count, before, key, init, handled, after) => {
  withDrafts(count);
  ws.activate(before);
  expect(press(key, init)).toBe(handled);
  expect(ws.getState().activePath).toBe(after);
});

it('closes the active tab with Ctrl+W and leaves the key alone without one', () => {
  withDrafts(2);
  expect(press('w')).toBe(true);
  expect(ws.getState().openDocs.map((doc) => doc.path)).toEqual(['untitled:1']);
  ws.doClose('untitled:1');
  expect(press('w')).toBe(false);
});

it('opens the clipboard with Ctrl+V only outside text fields', async () => {
  withDrafts(0);
  const field = document.createElement('textarea');
  expect(press('v', {}, field)).toBe(false);
  expect(press('v', {}, document.body)).toBe(true);
  await vi.waitFor(() => expect(toasts).toEqual([CLIPBOARD_EMPTY]));
});

it.each([
  ['s', {}, 'saveCommand'],
  ['S', { shiftKey: true }, 'onSaveAs'],
  ['p', {}, 'print'],
] as const)('Ctrl+%s %o runs %s on the active document', (key, init, method) => {
  withDrafts(2);
  const spy = vi.spyOn(ws, method).mockResolvedValue(undefined as never);
  expect(press(key, init)).toBe(true);
  expect(spy).toHaveBeenCalledWith('untitled:2');
});

it('Ctrl+N opens a new text draft after the others', () => {
  withDrafts(1);
  expect(press('n')).toBe(true);
  expect(ws.getState().activePath).toBe('untitled:2');
  expect(ws.edits.getEditSnapshot('untitled:2')).toBe('');
});
