// The sidebar's size and shape: its stored width, whether the user keeps it
// open, and whether the window is too narrow for anything but the rail.
import { useCallback, useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { setWindowCollapsed } from '../bridge';
import { STORAGE_KEYS, storageGet, storageSet } from '../settings/storage';

export const SIDEBAR_MIN_WIDTH = 224;
export const SIDEBAR_MAX_WIDTH = 420;
export const SIDEBAR_DEFAULT_WIDTH = 256;
export const RAIL_WIDTH = 40;
/** Dragging the edge to this width or less folds the sidebar into the rail. */
export const COLLAPSE_AT_PX = 80;
export const COMPACT_QUERY = '(max-width: 640px)';
export const TOGGLE_SIDEBAR_EVENT = 'tessel:toggle-sidebar';

export function clampWidth(width: number): number {
  return Math.min(SIDEBAR_MAX_WIDTH, Math.max(SIDEBAR_MIN_WIDTH, width));
}

/** The stored width, clamped; the default when missing or not a number. */
export function storedWidth(): number {
  const text = storageGet(STORAGE_KEYS.sidebarWidth);
  const value = text === null || text.trim() === '' ? NaN : Number(text);
  return Number.isFinite(value) ? clampWidth(value) : SIDEBAR_DEFAULT_WIDTH;
}

/** Only "0" means collapsed. */
export function storedOpen(): boolean {
  return storageGet(STORAGE_KEYS.sidebarPinned) !== '0';
}

const compactQuery = () => (typeof window.matchMedia === 'function' ? window.matchMedia(COMPACT_QUERY) : null);

/**
 * Whether only the rail fits. A page laid out before its window is shown has no width yet
 * (the window opens hidden); that is not a narrow window, or the first frame would show the rail.
 */
function useCompact(): boolean {
  const measure = () => window.innerWidth > 0 && (compactQuery()?.matches ?? false);
  const [compact, setCompact] = useState(measure);
  useEffect(() => {
    // Every change of width is a resize, also from none to a narrow one, where the query stays the same.
    const onResize = () => setCompact(measure());
    onResize();
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, []);
  return compact;
}

export interface SidebarLayout {
  /** Expanded width in px. */
  width: number;
  /** The user's open flag. */
  open: boolean;
  /** The window is narrow: only the rail fits. */
  compact: boolean;
  /** Shown as the rail (closed, or compact). */
  rail: boolean;
  /** True while the edge is being dragged. */
  resizing: boolean;
  setOpen(open: boolean): void;
  /** The resize handle's pointer-down handler. */
  startResize(event: ReactPointerEvent<HTMLElement>): void;
  /** Keyboard resizing from the handle: a new width, clamped and stored. */
  resizeTo(width: number): void;
}

/**
 * `onRailChange` hears every switch between expanded and rail (and the first
 * state); the backend is told as well, so native window buttons can move.
 */
export function useSidebarLayout(onRailChange?: (rail: boolean) => void): SidebarLayout {
  const [width, setWidth] = useState(storedWidth);
  const [open, setOpenState] = useState(storedOpen);
  const [resizing, setResizing] = useState(false);
  const compact = useCompact();
  const rail = !open || compact;

  const setOpen = useCallback((next: boolean) => {
    storageSet(STORAGE_KEYS.sidebarPinned, next ? '1' : '0');
    setOpenState(next);
  }, []);

  useEffect(() => {
    const onToggle = () =>
      setOpenState((current) => {
        storageSet(STORAGE_KEYS.sidebarPinned, current ? '0' : '1');
        return !current;
      });
    window.addEventListener(TOGGLE_SIDEBAR_EVENT, onToggle);
    return () => window.removeEventListener(TOGGLE_SIDEBAR_EVENT, onToggle);
  }, []);

  const railListener = useRef(onRailChange);
  useEffect(() => {
    railListener.current = onRailChange;
  });
  const told = useRef<boolean | null>(null);
  useEffect(() => {
    if (told.current === rail) return;
    told.current = rail;
    void setWindowCollapsed(rail);
    railListener.current?.(rail);
  }, [rail]);

  const resizeTo = useCallback((next: number) => {
    const clamped = Math.round(clampWidth(next));
    setWidth(clamped);
    storageSet(STORAGE_KEYS.sidebarWidth, String(clamped));
  }, []);

  const drag = useRef<{ startX: number; startWidth: number; latest: number; collapsed: boolean } | null>(null);
  const startResize = useCallback(
    (event: ReactPointerEvent<HTMLElement>) => {
      if (event.button !== 0) return;
      event.preventDefault();
      drag.current = { startX: event.clientX, startWidth: width, latest: width, collapsed: false };
      setResizing(true);
      const body = document.body.style;
      const saved = { cursor: body.cursor, userSelect: body.userSelect };
      body.cursor = 'col-resize';
      body.userSelect = 'none';
      const move = (moveEvent: PointerEvent) => {
        const state = drag.current;
        if (!state || state.collapsed) return;
        const next = state.startWidth + (moveEvent.clientX - state.startX);
        if (next <= COLLAPSE_AT_PX) {
          state.collapsed = true;
          finish();
          setOpen(false);
          return;
        }
        state.latest = clampWidth(next);
        setWidth(state.latest);
      };
      const finish = () => {
        const state = drag.current;
        drag.current = null;
        window.removeEventListener('pointermove', move);
        window.removeEventListener('pointerup', finish);
        window.removeEventListener('pointercancel', finish);
        body.cursor = saved.cursor;
        body.userSelect = saved.userSelect;
        setResizing(false);
        if (!state) return;
        // A collapse keeps the stored width, so reopening brings the old width back.
        const kept = Math.round(state.collapsed ? state.startWidth : state.latest);
        setWidth(kept);
        if (!state.collapsed) storageSet(STORAGE_KEYS.sidebarWidth, String(kept));
      };
      window.addEventListener('pointermove', move);
      window.addEventListener('pointerup', finish);
      window.addEventListener('pointercancel', finish);
    },
    [width, setOpen],
  );

  return { width, open, compact, rail, resizing, setOpen, startResize, resizeTo };
}
