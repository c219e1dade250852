// The pane's menu over a page: copy, the link and image under the pointer, the
// source of what was clicked, and the developer tools.
import { MenuItem, MenuSeparator, PopupMenu } from '../../shell/services';
import type { TargetDescription } from './bridge';

export const MENU_WIDTH = 176;

/** The menu's anchor, kept where the whole menu fits inside the window. */
export function menuAnchor(x: number, y: number, width: number, height: number): { x: number; y: number } {
  const clamp = (value: number, low: number, high: number) => Math.max(low, Math.min(value, Math.max(low, high)));
  return { x: clamp(x, 8, width - 140), y: clamp(y, 8, height - 64) };
}

export interface ContextMenuActions {
  copy(text: string): void;
  openInNewTab(href: string): void;
  viewSource(target: TargetDescription): void;
  openDevtools(): void;
}

export function ContextMenu({ target, x, y, actions, onClose }: { target: TargetDescription; x: number; y: number; actions: ContextMenuActions; onClose(): void }) {
  const at = menuAnchor(x, y, window.innerWidth, window.innerHeight);
  const items = 3 + (target.href ? 2 : 0) + (target.src ? 1 : 0);
  return (
    <PopupMenu label="Page" name="html-context" x={at.x} y={at.y} width={MENU_WIDTH} estimatedHeight={items * 32 + 20} onClose={onClose} takeFocus>
      {(close) => {
        const run = (fn: () => void) => () => {
          fn();
          close();
        };
        return (
          <>
            <MenuItem onRun={run(() => actions.copy(target.selectedText || target.text))}>Copy</MenuItem>
            {target.href && (
              <>
                <MenuItem onRun={run(() => actions.openInNewTab(target.href!))}>Open link in new tab</MenuItem>
                <MenuItem onRun={run(() => actions.copy(target.href!))}>Copy link address</MenuItem>
              </>
            )}
            {target.src && <MenuItem onRun={run(() => actions.copy(target.src!))}>Copy image address</MenuItem>}
            <MenuSeparator />
            <MenuItem onRun={run(() => actions.viewSource(target))}>View source</MenuItem>
            <MenuItem onRun={run(actions.openDevtools)}>Open DevTools</MenuItem>
          </>
        );
      }}
    </PopupMenu>
  );
}
