// Keys the window hears while the pane is in front and no field has them:
// Left and Right step through the folder in the view tool (unless the picture
// is larger than the frame, when the stage pans with them), Delete and
// Backspace remove the selected text layer in the text tool.
import { useEffect, useRef } from 'react';
import { isTypingTarget } from './Stage';
import type { Tool } from './Toolbar';

export interface PaneKeys {
  tool: Tool;
  pannable: boolean;
  selected: string | null;
  onStep(direction: -1 | 1): void;
  onDelete(id: string): void;
}

export function usePaneKeys(active: boolean, keys: PaneKeys): void {
  const latest = useRef(keys);
  latest.current = keys;
  useEffect(() => {
    if (!active) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || event.ctrlKey || event.metaKey || event.altKey) return;
      if (isTypingTarget(event.target) || isTypingTarget(document.activeElement)) return;
      const now = latest.current;
      if ((event.key === 'ArrowLeft' || event.key === 'ArrowRight') && now.tool === 'view' && !now.pannable) {
        event.preventDefault();
        now.onStep(event.key === 'ArrowLeft' ? -1 : 1);
      } else if ((event.key === 'Delete' || event.key === 'Backspace') && now.tool === 'text' && now.selected) {
        event.preventDefault();
        now.onDelete(now.selected);
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [active]);
}
