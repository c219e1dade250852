import { createElement } from 'react';
import { afterEach, beforeAll, beforeEach, expect, it, vi } from 'vitest';
import { click, flush, render, type Rendered } from '../testRender';
import { removeFakeShell } from '../testShell';
import { createWorkspaceController, type WorkspaceController } from '../workspace/controller';
import { installFakeBackend } from '../workspace/testBackend';
import { DocumentStatusBar } from './DocumentStatusBar';

beforeAll(async () => {
  await import('../desktop');
});

let ws: WorkspaceController;
let view: Rendered | null = null;
let backend: ReturnType<typeof installFakeBackend>;
const recent = Array.from({ length: 7 }, (_, i) => ({ path: `/r/doc${i}.md`, display_name: `doc${i}.md`, format: 'md' }));

beforeEach(() => {
  vi.spyOn(console, 'info').mockImplementation(() => {});
  backend = installFakeBackend({ '/r/doc3.md': 'three', '/w/n.md': 'one two three' }, { list_recent: () => recent });
  ws = createWorkspaceController();
});

afterEach(async () => {
  await view?.unmount();
  view = null;
  removeFakeShell();
});

it('follows the active document in the status bar and saves it in place', async () => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  try {
    await ws.open('/w/n.md');
    const onToggleAutoSave = vi.fn();
    view = await render(createElement(DocumentStatusBar, { controller: ws, autoSave: false, onToggleAutoSave }));
    const part = (name: string) => view!.container.querySelector<HTMLElement>(`[data-tl-status="${name}"]`);
    expect(part('counts')!.textContent).toContain('3 words');
    expect(part('unsaved')).toBeNull();
    ws.onTextChange('/w/n.md', 'one two three four');
    await flush();
    await vi.advanceTimersByTimeAsync(200);
    expect(part('counts')!.textContent).toContain('4 words');
    expect(part('unsaved')).not.toBeNull();
    await click(part('save'));
    await flush();
    expect(backend.disk.get('/w/n.md')!.content).toBe('one two three four');
    expect(part('unsaved')).toBeNull();
    await click(part('close'));
    expect(view.container.querySelector('[data-tl-status-bar]')).toBeNull();
  } finally {
    vi.useRealTimers();
  }
});

it('an image shows "save" only once edited, and a "paint" the system cannot hand over shows the error', async () => {
  removeFakeShell();
  installFakeBackend(
    { '/p/a.png': '' },
    {
      edit_image_external: () => {
        throw { code: 'io', message: 'No application is set to edit PNG images.' };
      },
    },
  );
  ws = createWorkspaceController();
  await ws.open('/p/a.png');
  view = await render(createElement(DocumentStatusBar, { controller: ws, autoSave: false, onToggleAutoSave: vi.fn() }));
  const part = (name: string) => view!.container.querySelector<HTMLElement>(`[data-tl-status="${name}"]`);
  expect(part('save')).toBeNull();
  ws.markChanged('/p/a.png');
  await flush();
  expect(part('save')).not.toBeNull();
  await click(part('paint'));
  await vi.waitFor(() => expect(ws.getState().errorText).toBe('No application is set to edit PNG images.'));
});
