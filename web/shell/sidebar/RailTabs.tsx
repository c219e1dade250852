// The rail's document badges, and the close button that floats just right of
// the rail beside the badge under the pointer (or with keyboard focus).
import { useCallback, useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { logEvent } from '../diagnostics';
import { isTabKey } from '../workspace/dialogKeys';
import type { WorkspaceController } from '../workspace/controller';
import type { OpenDocument } from '../workspace/types';
import { FormatBadge } from './badge';
import type { TabDrag } from './drag';
import { ConcaveCorner, DropMarks, onTabListKey, tabPointer, useTab, type OpenTabMenu } from './tabParts';

/** The pointer may wander this long off the badge and its button before the button hides. */
export const RAIL_CLOSE_HIDE_MS = 60;

interface Shown {
  path: string;
  title: string;
  /** Rail's left edge and the row's vertical extent, in window coordinates. */
  railLeft: number;
  rowTop: number;
  rowBottom: number;
}

export interface RailTabsProps {
  controller: WorkspaceController;
  /** The documents in sidebar order. */
  docs: readonly OpenDocument[];
  activePath: string | null;
  onTabMenu?: OpenTabMenu;
  drag?: TabDrag;
}

export function RailTabs({ controller, docs, activePath, onTabMenu, drag }: RailTabsProps) {
  const [shown, setShown] = useState<Shown | null>(null);
  const list = useRef<HTMLUListElement>(null);
  const closeButton = useRef<HTMLButtonElement>(null);
  const hideTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const latest = useRef({ shown, activePath, count: docs.length });
  useEffect(() => {
    latest.current = { shown, activePath, count: docs.length };
  });

  const log = useCallback((what: 'show' | 'hide' | 'click', reason: string, path: string, extra = '') => {
    const { activePath: active, count } = latest.current;
    logEvent(`sidebar:collapsed-close:${what}`, `reason=${reason}; path=${path}; active=${active ?? ''}; tabs=${count}${extra}`);
  }, []);

  const cancelHide = useCallback(() => {
    if (hideTimer.current !== null) clearTimeout(hideTimer.current);
    hideTimer.current = null;
  }, []);

  const hide = useCallback(
    (reason: string) => {
      cancelHide();
      const current = latest.current.shown;
      if (!current) return;
      log('hide', reason, current.path);
      latest.current = { ...latest.current, shown: null };
      setShown(null);
    },
    [cancelHide, log],
  );

  const hideSoon = useCallback(() => {
    if (hideTimer.current !== null) return;
    hideTimer.current = setTimeout(() => {
      hideTimer.current = null;
      hide('leave');
    }, RAIL_CLOSE_HIDE_MS);
  }, [hide]);

  const show = useCallback(
    (doc: OpenDocument, title: string, row: HTMLElement, reason: string) => {
      cancelHide();
      const rect = row.getBoundingClientRect();
      const rail = row.closest('[data-tl-sidebar]')?.getBoundingClientRect();
      const next: Shown = { path: doc.path, title, railLeft: rail?.left ?? 0, rowTop: rect.top, rowBottom: rect.bottom };
      const current = latest.current.shown;
      if (current?.path === next.path && current.rowTop === next.rowTop) return;
      log('show', reason, doc.path, `; top=${Math.round(rect.top + rect.height / 2)}`);
      latest.current = { ...latest.current, shown: next };
      setShown(next);
    },
    [cancelHide, log],
  );

  // While shown: the pointer keeps it over the row, over the button, or in the gap box between them.
  useEffect(() => {
    if (!shown) return undefined;
    const onMove = (event: PointerEvent) => {
      const target = event.target as Element | null;
      const overRow = (target?.closest?.('[data-tl-tab]') as HTMLElement | null)?.dataset.tlTab === shown.path;
      const overButton = !!closeButton.current && closeButton.current.contains(target);
      const x = event.clientX - shown.railLeft;
      const inBox = x >= 14 && x <= 62 && event.clientY >= shown.rowTop - 6 && event.clientY <= shown.rowBottom + 6;
      if (overRow || overButton || inBox) cancelHide();
      else hideSoon();
    };
    const onLeaveWindow = () => hideSoon();
    const onResize = () => hide('resize');
    const scroller = list.current?.closest('nav');
    const onScroll = () => hide('scroll');
    window.addEventListener('pointermove', onMove);
    document.documentElement.addEventListener('pointerleave', onLeaveWindow);
    window.addEventListener('resize', onResize);
    scroller?.addEventListener('scroll', onScroll);
    return () => {
      window.removeEventListener('pointermove', onMove);
      document.documentElement.removeEventListener('pointerleave', onLeaveWindow);
      window.removeEventListener('resize', onResize);
      scroller?.removeEventListener('scroll', onScroll);
    };
  }, [shown, cancelHide, hideSoon, hide]);

  // Its document closed, or the rail went away (the sidebar expanded).
  const open = shown ? docs.some((doc) => doc.path === shown.path) : true;
  useEffect(() => {
    if (!open) hide('closed');
  }, [open, hide]);
  useEffect(() => () => hide('expand'), [hide]);

  const closeShown = (reason: string) => {
    const current = latest.current.shown;
    if (!current) return;
    log('click', reason, current.path);
    cancelHide();
    controller.requestClose(current.path);
  };
  const badgeOf = (path: string) =>
    [...(list.current?.querySelectorAll<HTMLElement>('[data-tl-tab]') ?? [])].find((row) => row.dataset.tlTab === path)?.querySelector('button') ??
    null;
  // Escape hands focus back to the badge without bringing the button straight back.
  const quietFocus = useRef(false);

  const onButtonKey = (event: KeyboardEvent<HTMLButtonElement>) => {
    const current = latest.current.shown;
    if (!current) return;
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      closeShown('keyboard');
    } else if (isTabKey(event) && event.shiftKey) {
      event.preventDefault();
      badgeOf(current.path)?.focus();
    } else if (isTabKey(event)) {
      // The button floats outside the list: Tab goes on to the badge after its own, not past the rail.
      const badges = [...(list.current?.querySelectorAll<HTMLElement>('[data-tl-tab] > button') ?? [])];
      const next = badges[badges.indexOf(badgeOf(current.path) as HTMLElement) + 1];
      if (next) {
        event.preventDefault();
        next.focus();
      }
    } else if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      const badge = badgeOf(current.path);
      hide('escape');
      quietFocus.current = true;
      badge?.focus();
      quietFocus.current = false;
    }
  };

  const zoneHeight = shown ? Math.max(48, shown.rowBottom - shown.rowTop + 16) : 0;
  return (
    <>
      <ul ref={list} role="list" data-tl-tab-list="rail" className="flex flex-col items-stretch gap-1" onKeyDown={onTabListKey}>
        {docs.map((doc) => (
          <RailBadge
            key={doc.tabKey}
            controller={controller}
            doc={doc}
            active={doc.path === activePath}
            onTabMenu={onTabMenu}
            drag={drag}
            onShow={(title, row, reason) => {
              if (!quietFocus.current) show(doc, title, row, reason);
            }}
            onLeave={(event) => {
              if (event.relatedTarget instanceof Node && closeButton.current?.contains(event.relatedTarget)) return;
              hideSoon();
            }}
            onTabForward={() => {
              if (latest.current.shown?.path !== doc.path || !closeButton.current) return false;
              closeButton.current.focus();
              return true;
            }}
          />
        ))}
      </ul>
      {shown ? (
        <div
          data-tl-rail-close-zone=""
          className="pointer-events-none fixed z-40 flex items-center justify-end"
          style={{ left: shown.railLeft + 16, width: 58, top: (shown.rowTop + shown.rowBottom) / 2 - zoneHeight / 2, height: zoneHeight }}
        >
          <button
            ref={closeButton}
            type="button"
            aria-label={`Close ${shown.title} from sidebar`}
            title={`Close ${shown.title}`}
            data-tl-rail-close={shown.path}
            onPointerDown={(event) => {
              if (event.button !== 0) return;
              event.preventDefault();
              closeShown('pointer');
            }}
            onClick={(event) => {
              // Keyboard and assistive activation arrive as a click without a press.
              if (event.detail === 0) closeShown('keyboard');
            }}
            onKeyDown={onButtonKey}
            onBlur={(event) => {
              if (!(event.relatedTarget instanceof Node && list.current?.contains(event.relatedTarget))) hideSoon();
            }}
            className="tl-focus tl-pop-in pointer-events-auto mr-1 flex h-6 w-6 items-center justify-center rounded-full border border-chrome-line bg-chrome-2 text-[10px] text-chrome-paper shadow-lg hover:bg-danger hover:text-[#fff]"
          >
            ✕
          </button>
        </div>
      ) : null}
    </>
  );
}

interface RailBadgeProps {
  controller: WorkspaceController;
  doc: OpenDocument;
  active: boolean;
  onTabMenu?: OpenTabMenu;
  drag?: TabDrag;
  onShow(title: string, row: HTMLElement, reason: string): void;
  onLeave(event: { relatedTarget: EventTarget | null }): void;
  /** Tab from the badge: answers true when focus moved to its close button. */
  onTabForward(): boolean;
}

function RailBadge({ controller, doc, active, onTabMenu, drag, onShow, onLeave, onTabForward }: RailBadgeProps) {
  const { title, dirty } = useTab(controller, doc);
  const pointer = tabPointer(controller, doc, title, onTabMenu, drag);
  return (
    <li
      data-tl-tab={doc.path}
      data-tl-active={active ? 'true' : 'false'}
      data-tl-dirty={dirty ? 'true' : 'false'}
      onPointerEnter={(event) => onShow(title, event.currentTarget, 'hover')}
      onPointerLeave={onLeave}
      data-tl-dragging={drag?.dragging === doc.path ? 'true' : undefined}
      className={`relative flex justify-end ${drag?.dragging === doc.path ? 'opacity-45' : ''}`}
    >
      <DropMarks drag={drag} path={doc.path} />
      {active && (
        <>
          <ConcaveCorner edge="top" size={9} />
          <ConcaveCorner edge="bottom" size={9} />
        </>
      )}
      <button
        type="button"
        aria-label={title}
        aria-current={active ? 'page' : undefined}
        title={title}
        {...pointer}
        onClick={() => {
          logEvent('sidebar:collapsed-tab:activate', `path=${doc.path}`);
          pointer.onClick();
        }}
        onFocus={(event) => onShow(title, event.currentTarget.parentElement!, 'focus')}
        onBlur={onLeave}
        onKeyDown={(event) => {
          if (isTabKey(event) && !event.shiftKey && onTabForward()) event.preventDefault();
          else pointer.onKeyDown(event);
        }}
        className={`tl-focus tl-focus-inset relative flex h-9 w-[34px] items-center justify-center rounded-l-[9px] ${
          active ? 'bg-reader-surface' : 'hover:bg-chrome-hover'
        }`}
      >
        {active && <span aria-hidden="true" className="absolute top-2 bottom-2 left-0 w-0.5 rounded-full bg-copper" />}
        <FormatBadge path={doc.path} format={doc.format} size={16} />
        {dirty && (
          <span data-tl-dirty-mark="" aria-label="Unsaved changes" role="img" className="absolute top-1 right-1 h-1.5 w-1.5 rounded-full bg-copper ring-2 ring-chrome" />
        )}
      </button>
    </li>
  );
}
