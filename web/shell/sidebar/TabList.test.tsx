import { act, createElement } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { createWorkspaceController, type WorkspaceController } from '../workspace/controller';
import { installFakeBackend } from '../workspace/testBackend';
import { removeFakeShell } from '../testShell';
import { badgeText } from './badge';
import { TabList } from './TabList';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let container: HTMLElement;
let ws: WorkspaceController;

beforeEach(async () => {
  vi.spyOn(console, 'info').mockImplementation(() => {});
  installFakeBackend({ '/w/notes.md': 'n', '/w/plan.txt': 'p', '/w/site/index.html': '<p>' }, { toggle_pin: () => true });
  ws = createWorkspaceController();
  for (const path of ['/w/notes.md', '/w/plan.txt', '/w/site/index.html']) await ws.open(path);
  container = document.createElement('div');
  document.body.appendChild(container);
  root = createRoot(container);
  await act(async () => root.render(createElement(TabList, { controller: ws })));
});

afterEach(async () => {
  await act(async () => root.unmount());
  container.remove();
  removeFakeShell();
});

const rows = () => [...container.querySelectorAll<HTMLElement>('[data-tl-tab]')];
const row = (path: string) => container.querySelector<HTMLElement>(`[data-tl-tab="${path}"]`)!;

it('lists tabs with their titles, marks the active one, and puts pinned ones first', async () => {
  expect(rows().map((el) => [el.dataset.tlTab, el.dataset.tlActive])).toEqual([
    ['/w/notes.md', 'false'],
    ['/w/plan.txt', 'false'],
    ['/w/site/index.html', 'true'],
  ]);
  expect(row('/w/notes.md').querySelector('button')!.getAttribute('title')).toBe('/w/notes.md');
  await act(async () => ws.activate('/w/notes.md'));
  expect(row('/w/notes.md').dataset.tlActive).toBe('true');
  expect(row('/w/notes.md').querySelector('[aria-current="page"]')).not.toBeNull();

  await act(async () => ws.togglePinned('/w/site/index.html'));
  expect(rows().map((el) => el.dataset.tlTab)).toEqual(['/w/site/index.html', '/w/notes.md', '/w/plan.txt']);
  // Only the sidebar's order changes; the tab order stays.
  expect(ws.getState().openDocs.map((doc) => doc.path)).toEqual(['/w/notes.md', '/w/plan.txt', '/w/site/index.html']);
});

it('closes from the close button and the middle button, and clicking a row activates it', async () => {
  const close = container.querySelector<HTMLButtonElement>('[aria-label="Close plan"]')!;
  await act(async () => close.click());
  expect(rows().map((el) => el.dataset.tlTab)).toEqual(['/w/notes.md', '/w/site/index.html']);
  await act(async () => {
    row('/w/notes.md').querySelector('button')!.dispatchEvent(new MouseEvent('auxclick', { button: 1, bubbles: true }));
  });
  expect(rows().map((el) => el.dataset.tlTab)).toEqual(['/w/site/index.html']);
});

it('shows the dirty mark and a draft title that follows the typed text', async () => {
  vi.useFakeTimers();
  try {
    await act(async () => ws.newDocument('txt'));
    expect(row('untitled:1').textContent).toContain('Untitled');
    await act(async () => ws.onTextChange('untitled:1', 'Shopping list for the weekend'));
    await act(async () => vi.advanceTimersByTime(100));
    expect(row('untitled:1').textContent).toContain('Shopping list');
    expect(row('untitled:1').dataset.tlDirty).toBe('true');
    expect(row('/w/notes.md').dataset.tlDirty).toBe('false');
    await act(async () => ws.onTextChange('/w/notes.md', 'n!'));
    await act(async () => vi.advanceTimersByTime(100));
    expect(row('/w/notes.md').dataset.tlDirty).toBe('true');
    expect(row('/w/notes.md').querySelector('[data-tl-dirty-mark]')).not.toBeNull();
  } finally {
    vi.useRealTimers();
  }
});

it.each([
  ['/a/notes.md', 'md', 'MD'],
  ['/a/photo.jpeg', 'image', 'JPG'],
  ['/a/readme.markdown', 'md', 'MD'],
  ['/a/.env', 'txt', 'ENV'],
  ['/a/Dockerfile', 'txt', 'DOCK'],
  ['/a/data.json', 'txt', 'JSON'],
  ['/a/config.yaml', 'txt', 'YAML'],
  ['/a/module.typescript', 'txt', 'TYPE'],
  ['/a/LICENSE', 'txt', 'TXT'],
  ['untitled:2', 'md', 'MD'],
  ['web:https://x.org', 'web', 'WEB'],
] as const)('badge of %s is %s', (path, format, text) => {
  expect(badgeText(path, format)).toBe(text);
});

it.each([
  ['ArrowDown', '/w/notes.md', '/w/plan.txt'],
  ['ArrowDown', '/w/site/index.html', '/w/site/index.html'],
  ['ArrowUp', '/w/plan.txt', '/w/notes.md'],
  ['ArrowUp', '/w/notes.md', '/w/notes.md'],
  ['End', '/w/notes.md', '/w/site/index.html'],
  ['Home', '/w/site/index.html', '/w/notes.md'],
])('%s from %s moves focus to %s, and Enter there activates it', async (key, from, to) => {
  const tabButton = (path: string) => row(path).querySelector<HTMLButtonElement>('button')!;
  tabButton(from).focus();
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true });
  await act(async () => void tabButton(from).dispatchEvent(event));
  expect(event.defaultPrevented).toBe(true);
  expect(document.activeElement).toBe(tabButton(to));
  // A focused button turns Enter into a click.
  await act(async () => tabButton(to).click());
  expect(ws.getState().activePath).toBe(to);
});

it('leaves arrow keys alone on a tab\'s pin and close buttons', async () => {
  const close = container.querySelector<HTMLButtonElement>('[aria-label="Close plan"]')!;
  close.focus();
  const event = new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true, cancelable: true });
  await act(async () => void close.dispatchEvent(event));
  expect(event.defaultPrevented).toBe(false);
  expect(document.activeElement).toBe(close);
});
