// Reordering tabs by dragging a row (or a rail badge) onto another tab of its
// group: pinned tabs among pinned ones, the others among the others.
import { useCallback, useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';

/** The pointer must travel this far (straight-line) before a press becomes a drag. */
export const DRAG_THRESHOLD_PX = 8;

export type DropPosition = 'before' | 'after';

export interface DropTarget {
  path: string;
  position: DropPosition;
}

/** Moves the tab of `from` before or after the tab of `to` (paths). */
export type Reorder = (from: string, to: string, position: DropPosition) => void;

export interface TabDrag {
  /** The tab being dragged once the drag is live. */
  dragging: string | null;
  target: DropTarget | null;
  /** The press handler of a tab's main button; nothing when reordering is off. */
  onPointerDown?: (path: string, event: ReactPointerEvent<HTMLElement>) => void;
}

function tabUnder(x: number, y: number): HTMLElement | null {
  const hit = typeof document.elementFromPoint === 'function' ? document.elementFromPoint(x, y) : null;
  return (hit?.closest('[data-tl-tab]') as HTMLElement | null) ?? null;
}

export function useTabDrag(pinned: ReadonlySet<string>, onReorder?: Reorder): TabDrag {
  const [dragging, setDragging] = useState<string | null>(null);
  const [target, setTarget] = useState<DropTarget | null>(null);
  const swallowing = useRef<(() => void) | null>(null);
  const cleanup = useRef<(() => void) | null>(null);
  const latest = useRef({ pinned, onReorder });
  useEffect(() => {
    latest.current = { pinned, onReorder };
  });
  useEffect(
    () => () => {
      cleanup.current?.();
      swallowing.current?.();
    },
    [],
  );

  const onPointerDown = useCallback((path: string, event: ReactPointerEvent<HTMLElement>) => {
    if (event.button !== 0) return;
    cleanup.current?.();
    swallowing.current?.();
    const start = { x: event.clientX, y: event.clientY };
    let live = false;
    let drop: DropTarget | null = null;
    const body = document.body.style;
    const savedSelect = body.userSelect;

    const move = (moveEvent: PointerEvent) => {
      if (!live) {
        if (Math.hypot(moveEvent.clientX - start.x, moveEvent.clientY - start.y) <= DRAG_THRESHOLD_PX) return;
        live = true;
        body.userSelect = 'none';
        setDragging(path);
      }
      const row = tabUnder(moveEvent.clientX, moveEvent.clientY);
      const over = row?.dataset.tlTab;
      const { pinned: set } = latest.current;
      if (!row || !over || over === path || set.has(over) !== set.has(path)) drop = null;
      else {
        const rect = row.getBoundingClientRect();
        drop = { path: over, position: moveEvent.clientY > rect.top + rect.height / 2 ? 'after' : 'before' };
      }
      setTarget((current) => (current?.path === drop?.path && current?.position === drop?.position ? current : drop));
    };
    const end = (commit: boolean) => () => {
      const wasLive = live;
      const chosen = drop;
      cleanup.current?.();
      if (!wasLive) return;
      // The click that follows the release on the same tab must not activate it.
      const swallowNext = (click: MouseEvent) => {
        dropSwallow();
        const tab = (click.target as Element | null)?.closest?.('[data-tl-tab]') as HTMLElement | null;
        if (tab?.dataset.tlTab !== path) return;
        click.stopPropagation();
        click.preventDefault();
      };
      const dropSwallow = () => {
        window.removeEventListener('click', swallowNext, true);
        if (swallowing.current === dropSwallow) swallowing.current = null;
      };
      swallowing.current = dropSwallow;
      window.addEventListener('click', swallowNext, true);
      if (commit && chosen) latest.current.onReorder?.(path, chosen.path, chosen.position);
    };
    const up = end(true);
    const cancel = end(false);
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
    window.addEventListener('pointercancel', cancel);
    cleanup.current = () => {
      cleanup.current = null;
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
      window.removeEventListener('pointercancel', cancel);
      body.userSelect = savedSelect;
      setDragging(null);
      setTarget(null);
    };
  }, []);

  return { dragging, target, onPointerDown: onReorder ? onPointerDown : undefined };
}
