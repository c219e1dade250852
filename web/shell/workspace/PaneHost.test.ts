import { afterEach, expect, it, vi } from 'vitest';
import { removeFakeShell } from '../testShell';
import { createWorkspaceController, type WorkspaceController } from './controller';
import { paneCallbacks } from './PaneHost';
import { installFakeBackend } from './testBackend';

let ws: WorkspaceController;

afterEach(() => {
  ws?.dispose();
  removeFakeShell();
});

it('takes view state, printing and the Word menus from the pane in front only; any pane may withdraw', async () => {
  vi.spyOn(console, 'info').mockImplementation(() => {});
  installFakeBackend({ '/d/a.pdf': '', '/d/b.pdf': '' });
  ws = createWorkspaceController();
  await ws.open('/d/a.pdf');
  await ws.open('/d/b.pdf');
  const hidden = paneCallbacks(ws, '/d/a.pdf');
  const front = paneCallbacks(ws, '/d/b.pdf');
  const print = () => true;
  const menu = { print: vi.fn() } as never;

  hidden.onViewState({ page: 4 });
  hidden.registerPrint(print);
  hidden.registerMenu(menu);
  expect(ws.getState().viewMeta['/d/a.pdf']).toEqual({});
  expect(ws.printFunctionFor('/d/a.pdf')).toBeNull();
  expect(ws.docxMenuFor('/d/a.pdf')).toBeNull();

  front.onViewState({ page: 2 });
  front.registerPrint(print);
  front.registerMenu(menu);
  expect(ws.getState().viewMeta['/d/b.pdf']).toEqual({ page: 2 });
  expect(ws.printFunctionFor('/d/b.pdf')).toBe(print);
  expect(ws.docxMenuFor('/d/b.pdf')).toBe(menu);

  ws.activate('/d/a.pdf');
  front.registerPrint(null);
  front.registerMenu(null);
  expect(ws.printFunctionFor('/d/b.pdf')).toBeNull();
  expect(ws.docxMenuFor('/d/b.pdf')).toBeNull();
});
