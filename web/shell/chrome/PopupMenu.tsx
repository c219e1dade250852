// A menu opened at a point (a right click, a button): placed inside the
// window, closed by Escape or a press outside, leaving with a short exit.
import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { returnFocus } from '../workspace/dialogKeys';
import { placeAtPoint } from './placement';

/** The exit animation played before a closed menu is removed. */
export const POPUP_EXIT_MS = 80;

const ITEM_SELECTOR = '[role^="menuitem"]:not([disabled])';

/** The keys that open a context menu from the keyboard: the menu key, or Shift+F10. */
export function isMenuKey(event: Pick<KeyboardEvent, 'key' | 'shiftKey' | 'ctrlKey' | 'altKey' | 'metaKey'>): boolean {
  if (event.ctrlKey || event.altKey || event.metaKey) return false;
  return event.key === 'ContextMenu' || (event.key === 'F10' && event.shiftKey);
}

/** Where a menu opened from the keyboard on `element` appears: at its lower left, inside it. */
export function menuPointFor(element: Element): { x: number; y: number } {
  const rect = element.getBoundingClientRect();
  return { x: rect.left + Math.min(12, rect.width / 2), y: rect.top + Math.min(rect.height, 24) };
}

export interface PopupMenuProps {
  /** Accessible name of the menu. */
  label: string;
  x: number;
  y: number;
  width: number;
  /** Height used for placement before the menu is measured. */
  estimatedHeight: number;
  /** Called once the exit animation has played. */
  onClose(): void;
  /** Names the menu for end-to-end tests (`data-tl-popup`). */
  name: string;
  /** Give the menu focus when it opens (menus opened from the keyboard); pointer-opened menus leave focus where it is. */
  takeFocus?: boolean;
  children(close: () => void): ReactNode;
}

export function PopupMenu({ label, x, y, width, estimatedHeight, onClose, name, takeFocus = false, children }: PopupMenuProps) {
  const [leaving, setLeaving] = useState(false);
  const menu = useRef<HTMLDivElement>(null);
  const latest = useRef(onClose);
  useEffect(() => {
    latest.current = onClose;
  });
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const close = useCallback(() => {
    if (timer.current !== null) return;
    setLeaving(true);
    timer.current = setTimeout(() => latest.current(), POPUP_EXIT_MS);
  }, []);

  useEffect(
    () => () => {
      if (timer.current !== null) clearTimeout(timer.current);
    },
    [],
  );

  // A menu opened from the keyboard takes focus and gives it back when it goes.
  useEffect(() => {
    if (!takeFocus) return undefined;
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const root = menu.current;
    root?.querySelector<HTMLElement>(`${ITEM_SELECTOR}, button:not([disabled])`)?.focus();
    return () => returnFocus(previous, root);
  }, [takeFocus]);

  useEffect(() => {
    const outside = (event: Event) => {
      const target = event.target as Node | null;
      if (target && menu.current?.contains(target)) return;
      close();
    };
    const onKey = (event: KeyboardEvent) => {
      const items = [...(menu.current?.querySelectorAll<HTMLElement>(ITEM_SELECTOR) ?? [])];
      const index = items.indexOf(document.activeElement as HTMLElement);
      if (event.key === 'Escape') close();
      else if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
        if (items.length === 0) return;
        const down = event.key === 'ArrowDown';
        const next = index < 0 ? (down ? 0 : items.length - 1) : (index + (down ? 1 : -1) + items.length) % items.length;
        items[next]!.focus();
      } else if (event.key === 'Enter' && index >= 0) items[index]!.click();
      else return;
      event.preventDefault();
      event.stopPropagation();
    };
    window.addEventListener('mousedown', outside, true);
    window.addEventListener('contextmenu', outside, true);
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('resize', close);
    window.addEventListener('blur', close);
    return () => {
      window.removeEventListener('mousedown', outside, true);
      window.removeEventListener('contextmenu', outside, true);
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener('resize', close);
      window.removeEventListener('blur', close);
    };
  }, [close]);

  const place = placeAtPoint(x, y, { width, height: estimatedHeight });
  return createPortal(
    <div
      ref={menu}
      role="menu"
      aria-label={label}
      data-tl-popup={name}
      onContextMenu={(event) => event.preventDefault()}
      style={{ left: place.left, top: place.top, width: place.width, maxWidth: place.maxWidth, maxHeight: place.maxHeight }}
      className={`${leaving ? 'tl-pop-out' : 'tl-pop-in'} tl-pop-menu-tl fixed z-[70] overflow-y-auto rounded-lg border border-line bg-panel p-1 text-paper shadow-xl`}
    >
      {children(close)}
    </div>,
    document.body,
  );
}
