// The pieces tab rows and rail badges share: a tab's live title and
// dirtiness, its pointer behaviour, and the corner joining it to the page.
import { useMemo, type KeyboardEvent, type MouseEvent, type PointerEvent } from 'react';
import { isMenuKey, menuPointFor } from '../chrome/PopupMenu';
import { useWorkspaceState, type WorkspaceController } from '../workspace/controller';
import { useLiveEdit } from '../workspace/edits';
import { isDirty } from '../workspace/registry';
import { titleFor } from '../workspace/rules';
import type { OpenDocument } from '../workspace/types';
import type { TabDrag } from './drag';

/** Opens the tab menu at a point; `keyboard` when the keyboard asked, so the menu takes focus. */
export type OpenTabMenu = (doc: OpenDocument, title: string, x: number, y: number, keyboard?: boolean) => void;

/** The live title and dirtiness of one tab. */
export function useTab(controller: WorkspaceController, doc: OpenDocument): { title: string; dirty: boolean } {
  const edit = useLiveEdit(controller.edits, doc.path);
  const changed = useWorkspaceState(controller, (s) => s.changed.has(doc.path));
  const slice = useWorkspaceState(controller, (s) => s.paneState[doc.path]);
  const dirty = useMemo(
    () => isDirty(doc, { changed: changed ? new Set([doc.path]) : new Set(), paneState: slice === undefined ? {} : { [doc.path]: slice } }, () => edit),
    [doc, changed, slice, edit],
  );
  return { title: titleFor(doc, edit), dirty };
}

/**
 * Pointer and key handlers shared by rows and rail badges: click (Enter,
 * Space) activates, middle click closes, right click or the menu key opens
 * the menu, a drag reorders.
 */
export function tabPointer(controller: WorkspaceController, doc: OpenDocument, title: string, onTabMenu?: OpenTabMenu, drag?: TabDrag) {
  return {
    onClick: () => controller.activate(doc.path),
    onPointerDown: (event: PointerEvent<HTMLElement>) => drag?.onPointerDown?.(doc.path, event),
    onMouseDown: (event: MouseEvent) => {
      // A middle click would otherwise start the webview's auto-scroll.
      if (event.button === 1) event.preventDefault();
    },
    onAuxClick: (event: MouseEvent) => {
      if (event.button !== 1) return;
      event.preventDefault();
      controller.requestClose(doc.path);
    },
    onKeyDown: (event: KeyboardEvent<HTMLElement>) => {
      if (!isMenuKey(event)) return;
      event.preventDefault();
      event.stopPropagation();
      const at = menuPointFor(event.currentTarget);
      onTabMenu?.(doc, title, at.x, at.y, true);
    },
    onContextMenu: (event: MouseEvent) => {
      event.preventDefault();
      event.stopPropagation();
      onTabMenu?.(doc, title, event.clientX, event.clientY);
    },
  };
}

/** The drag look of a tab: dimmed while dragged, an accent line on the side a drop would land. */
export function DropMarks({ drag, path }: { drag?: TabDrag; path: string }) {
  if (drag?.target?.path !== path) return null;
  return (
    <span
      aria-hidden="true"
      data-tl-drop={drag.target.position}
      className={`pointer-events-none absolute right-1 left-1 z-10 h-0.5 rounded-full bg-copper ${
        drag.target.position === 'before' ? '-top-px' : '-bottom-px'
      }`}
    />
  );
}

/** Fills the corner between the active row and the reading surface with a concave curve. */
export function ConcaveCorner({ edge, size }: { edge: 'top' | 'bottom'; size: number }) {
  const at = edge === 'top' ? '0 0' : '0 100%';
  return (
    <span
      aria-hidden="true"
      className="pointer-events-none absolute right-0"
      style={{
        [edge === 'top' ? 'top' : 'bottom']: -size,
        width: size,
        height: size,
        background: `radial-gradient(circle at ${at}, transparent ${size - 0.5}px, var(--reader-surface) ${size}px)`,
      }}
    />
  );
}

/**
 * Arrow keys (and Home, End) on a tab list move focus from tab to tab; Enter
 * or Space on a focused tab then activates it.
 */
export function onTabListKey(event: KeyboardEvent<HTMLElement>): void {
  if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
  if (!['ArrowDown', 'ArrowUp', 'Home', 'End'].includes(event.key)) return;
  const tabs = [...event.currentTarget.querySelectorAll<HTMLElement>('[data-tl-tab] > button:first-of-type')];
  const index = tabs.findIndex((tab) => tab === document.activeElement);
  if (index < 0) return;
  const next = event.key === 'Home' ? 0 : event.key === 'End' ? tabs.length - 1 : Math.min(tabs.length - 1, Math.max(0, index + (event.key === 'ArrowDown' ? 1 : -1)));
  event.preventDefault();
  tabs[next]!.focus();
}
