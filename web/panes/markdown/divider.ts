// The divider between the rendered document and the source drawer: a drag sets the drawer's
// width as a share of the pane, at most once a frame. The MDX pane uses it too.
import { useCallback, useEffect, useRef, type PointerEvent as ReactPointerEvent, type RefObject } from 'react';

/** The drawer is at least this wide, and leaves at least this much to the document. */
export const MIN_DRAWER_PX = 300;
export const MIN_DOCUMENT_PX = 320;
export const DEFAULT_SOURCE_WIDTH = 42;
export const MIN_SOURCE_WIDTH = 30;

/** The drawer's width in whole percent when the pointer is at `x` over a pane spanning [right − width, right]. */
export function drawerWidth(x: number, box: { right: number; width: number }): number {
  let pixels = box.right - x;
  pixels = Math.min(pixels, box.width - MIN_DOCUMENT_PX);
  pixels = Math.max(pixels, MIN_DRAWER_PX);
  return Math.round((pixels / box.width) * 100);
}

/** The divider's pointer-down handler: measures the pane once and follows the pointer until it is let go. */
export function useDividerDrag(pane: RefObject<HTMLElement | null>, setWidth: (width: number) => void): (event: ReactPointerEvent) => void {
  const stop = useRef<(() => void) | null>(null);
  useEffect(() => () => stop.current?.(), []);
  return useCallback(
    (event: ReactPointerEvent) => {
      const element = pane.current;
      if (!element || event.button !== 0) return;
      event.preventDefault();
      const box = element.getBoundingClientRect();
      let x = event.clientX;
      let frame: number | null = null;
      const move = (next: PointerEvent) => {
        x = next.clientX;
        frame ??= requestAnimationFrame(() => {
          frame = null;
          setWidth(drawerWidth(x, box));
        });
      };
      const end = () => {
        if (frame !== null) cancelAnimationFrame(frame);
        frame = null;
        window.removeEventListener('pointermove', move);
        window.removeEventListener('pointerup', end);
        window.removeEventListener('pointercancel', end);
        stop.current = null;
      };
      stop.current?.();
      stop.current = end;
      window.addEventListener('pointermove', move);
      window.addEventListener('pointerup', end);
      window.addEventListener('pointercancel', end);
    },
    [pane, setWidth],
  );
}
