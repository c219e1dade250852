import { createElement } from 'react';
import { afterEach, beforeAll, beforeEach, expect, it, vi } from 'vitest';
import { click, flush, render, type Rendered } from '../testRender';
import { removeFakeShell } from '../testShell';
import { createWorkspaceController, type WorkspaceController } from '../workspace/controller';
import { installFakeBackend } from '../workspace/testBackend';
import { EmptyState } from './EmptyState';

beforeAll(async () => {
  await import('../desktop');
});

let ws: WorkspaceController;
let view: Rendered | null = null;
const recent = Array.from({ length: 7 }, (_, i) => ({ path: `/r/doc${i}.md`, display_name: `doc${i}.md`, format: 'md' }));

beforeEach(() => {
  vi.spyOn(console, 'info').mockImplementation(() => {});
  installFakeBackend({ '/r/doc3.md': 'three', '/w/n.md': 'one two three' }, { list_recent: () => recent });
  ws = createWorkspaceController();
});

afterEach(async () => {
  await view?.unmount();
  view = null;
  removeFakeShell();
});

it('offers the four ways to open and the first five recent files, which open on a click', async () => {
  await ws.refreshRecent();
  view = await render(createElement(EmptyState, { controller: ws }));
  const actions = [...view.container.querySelectorAll<HTMLElement>('[data-tl-empty-action]')];
  expect(actions.map((el) => [el.dataset.tlEmptyAction, el.title])).toEqual([
    ['Open file…', 'Open a file (Ctrl+O)'],
    ['New text', 'New text draft (Ctrl+N)'],
    ['Open URL…', 'Open a URL preview'],
    ['From clipboard', 'Open files, an image, or text from the clipboard (Ctrl+Shift+V)'],
  ]);
  const entries = [...view.container.querySelectorAll<HTMLButtonElement>('[data-tl-empty-recent] button')];
  expect(entries.map((el) => el.title)).toEqual(['doc0.md', 'doc1.md', 'doc2.md', 'doc3.md', 'doc4.md']);
  await click(entries[3]!);
  await flush();
  expect(ws.getState().activePath).toBe('/r/doc3.md');
  await click(actions[1]!);
  expect(ws.getState().activePath).toBe('untitled:1');
});
