// Empty parts of the frame move the window, as a native title bar would: a
// press starts the window manager's move, a double click maximises.
import type { MouseEvent } from 'react';
import { startWindowDrag, toggleMaximizeWindow } from '../bridge';

/** Controls inside a drag region keep their own pointer behaviour. */
const INTERACTIVE = 'button, a, input, select, textarea, label, [role="menu"], [role="separator"], [data-tl-no-drag]';

function onControl(event: MouseEvent): boolean {
  const target = event.target as Element | null;
  return !!target?.closest?.(INTERACTIVE);
}

export interface DragRegionHandlers {
  onMouseDown(event: MouseEvent): void;
  onDoubleClick(event: MouseEvent): void;
}

export const windowDragHandlers: DragRegionHandlers = {
  onMouseDown(event) {
    // The second press of a double click must not start a move, or the window manager swallows the double click.
    if (event.button !== 0 || event.detail > 1 || onControl(event)) return;
    event.preventDefault();
    void startWindowDrag(event.button);
  },
  onDoubleClick(event) {
    if (event.button !== 0 || onControl(event)) return;
    void toggleMaximizeWindow();
  },
};
