// The strip above the document: the document menus on the left, the window
// title in the middle, the view switch and the window buttons on the right.
// Every empty part of it moves the window.
import type { ReactNode } from 'react';
import { isMacPlatform } from '../commands/platform';
import { WindowButtons } from './WindowButtons';
import { windowDragHandlers } from './windowDrag';

/** Room for the native window buttons that sit over the page on macOS. */
const MAC_BUTTONS_INSET = 96;

export function titleBarHeight(mac: boolean = isMacPlatform()): number {
  return mac ? 32 : 36;
}

export interface TitleBarProps {
  /** The active document's window title; nothing when no document is active. */
  title?: string | null;
  /** The document menus (`DocumentMenus`). */
  menus?: ReactNode;
  /** The active document's view switch (`ViewSwitch`). */
  viewSwitch?: ReactNode;
  /** The sidebar is shown as the rail; on macOS the native buttons then sit over the title bar. */
  railMode?: boolean;
  /** Defaults to the platform the app runs on; macOS keeps its native window buttons. */
  mac?: boolean;
}

export function TitleBar({ title, menus, viewSwitch, railMode = false, mac = isMacPlatform() }: TitleBarProps) {
  return (
    <header
      data-tl-title-bar=""
      data-tl-drag-region=""
      {...windowDragHandlers}
      style={{ height: titleBarHeight(mac), paddingLeft: mac && railMode ? MAC_BUTTONS_INSET : 12 }}
      className="tl-chrome relative flex shrink-0 items-center bg-chrome text-chrome-paper select-none"
    >
      <div data-tl-title-menus="" className="relative z-10 flex min-w-0 shrink-0 items-center">
        {menus}
      </div>
      <div
        data-tl-window-title=""
        className="pointer-events-none absolute inset-y-0 left-1/2 flex -translate-x-1/2 items-center justify-center"
        style={{ maxWidth: 'min(42rem, 46vw)' }}
      >
        <span className="truncate text-[12.5px] font-medium tracking-[0.01em] text-chrome-muted">{title ?? ''}</span>
      </div>
      <div className="relative z-10 ml-auto flex h-full shrink-0 items-center">
        {viewSwitch ? <div className="flex items-center pr-1.5">{viewSwitch}</div> : null}
        {mac ? null : <WindowButtons />}
      </div>
    </header>
  );
}
