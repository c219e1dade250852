import { act, createElement } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flush, render, type Rendered } from '../testRender';
import { removeFakeShell } from '../testShell';
import { createWorkspaceController, type WorkspaceController } from '../workspace/controller';
import { installFakeBackend } from '../workspace/testBackend';
import { moveTab } from '../workspace/rules';
import type { Reorder } from './drag';
import { TabList } from './TabList';

it.each([
  // list, from, target, position, result
  [[0, 1, 2, 3], 0, 2, 'before', [1, 0, 2, 3]],
  [[0, 1, 2, 3], 0, 2, 'after', [1, 2, 0, 3]],
  [[0, 1, 2, 3], 3, 1, 'before', [0, 3, 1, 2]],
  [[0, 1, 2, 3], 3, 1, 'after', [0, 1, 3, 2]],
  [[0, 1, 2, 3], 1, 0, 'before', [1, 0, 2, 3]],
  [[0, 1, 2, 3], 2, 3, 'after', [0, 1, 3, 2]],
  [[0, 1, 2, 3], 2, 2, 'after', [0, 1, 2, 3]],
] as const)('moving in %j from %i to %i %s gives %j', (list, from, target, position, expected) => {
  expect(moveTab(list, from, target, position)).toEqual(expected);
});

describe('dragging tabs', () => {
  let ws: WorkspaceController;
  let view: Rendered;
  let onReorder: ReturnType<typeof vi.fn<Reorder>>;
  let pinned: Set<string>;

  beforeEach(async () => {
    vi.spyOn(console, 'info').mockImplementation(() => {});
    pinned = new Set();
    installFakeBackend({ '/w/a.md': 'a', '/w/b.md': 'b', '/w/c.md': 'c' }, { is_pinned_path: (args) => pinned.has((args as { path: string }).path) });
    ws = createWorkspaceController();
    for (const path of ['/w/a.md', '/w/b.md', '/w/c.md']) await ws.open(path);
    onReorder = vi.fn<Reorder>();
    view = await render(createElement(TabList, { controller: ws, onReorder }));
  });

  afterEach(async () => {
    await view.unmount();
    removeFakeShell();
    Reflect.deleteProperty(document, 'elementFromPoint');
  });

  const row = (path: string) => view.container.querySelector<HTMLElement>(`[data-tl-tab="${path}"]`)!;
  const pointer = async (target: EventTarget, type: string, x: number, y: number) => {
    await act(async () => void target.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, button: 0, clientX: x, clientY: y })));
  };
  /** The tab under the pointer is `path` (layout does not exist in the test DOM). */
  const over = (path: string) => {
    document.elementFromPoint = () => row(path);
  };

  it('moves a tab after the one it is dropped on and swallows the click that ends the drag', async () => {
    ws.activate('/w/c.md');
    await flush();
    const handle = row('/w/a.md').querySelector('button')!;
    await pointer(handle, 'pointerdown', 10, 10);
    over('/w/b.md');
    await pointer(window, 'pointermove', 10, 30);
    expect(row('/w/a.md').dataset.tlDragging).toBe('true');
    expect(row('/w/b.md').querySelector('[data-tl-drop]')!.getAttribute('data-tl-drop')).toBe('after');
    await pointer(window, 'pointerup', 10, 30);
    await act(async () => handle.click());
    expect(onReorder.mock.calls).toEqual([['/w/a.md', '/w/b.md', 'after']]);
    expect(ws.getState().activePath).toBe('/w/c.md');
    expect(view.container.querySelector('[data-tl-drop]')).toBeNull();
  });

  it('treats a short movement as a click', async () => {
    const handle = row('/w/a.md').querySelector('button')!;
    await pointer(handle, 'pointerdown', 10, 10);
    over('/w/b.md');
    await pointer(window, 'pointermove', 15, 15);
    await pointer(window, 'pointerup', 15, 15);
    await act(async () => handle.click());
    expect(onReorder).not.toHaveBeenCalled();
    expect(ws.getState().activePath).toBe('/w/a.md');
  });

  it('offers no target across the pinned boundary', async () => {
    pinned.add('/w/c.md');
    await act(async () => ws.open('/w/c.md'));
    expect(row('/w/c.md').dataset.tlPinned).toBe('true');
    await pointer(row('/w/c.md').querySelector('button')!, 'pointerdown', 0, 0);
    over('/w/a.md');
    await pointer(window, 'pointermove', 0, 40);
    expect(view.container.querySelector('[data-tl-drop]')).toBeNull();
    await pointer(window, 'pointerup', 0, 40);
    expect(onReorder).not.toHaveBeenCalled();
  });
});
