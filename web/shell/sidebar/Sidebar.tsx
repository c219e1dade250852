// The column left of the documents: expanded, the "Documents" header with the
// ways to open something, the open documents as tabs and a resizable edge;
// folded, a narrow rail of badges. The empty parts of both move the window.
import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { titleBarHeight } from '../chrome/TitleBar';
import { PopupMenu } from '../chrome/PopupMenu';
import { windowDragHandlers } from '../chrome/windowDrag';
import { isMacPlatform } from '../commands/platform';
import { useWorkspaceState, type WorkspaceController } from '../workspace/controller';
import type { Reorder } from './drag';
import { PlusMenuItems, RecentMenuItems } from './menus';
import { RAIL_WIDTH, SIDEBAR_DEFAULT_WIDTH, SIDEBAR_MAX_WIDTH, SIDEBAR_MIN_WIDTH, useSidebarLayout } from './layout';
import { TabContextMenu, type TabMenuTarget } from './TabContextMenu';
import { TabList } from './TabList';

/** The width of the expanded sidebar when none is stored. */
export const SIDEBAR_WIDTH = SIDEBAR_DEFAULT_WIDTH;
/** More open documents than this bring up the filter. */
export const FILTER_FROM = 5;
const KEY_STEP_PX = 16;
/** The appearance popover opens upwards from the footer; this is its height. */
const APPEARANCE_HEIGHT = 208;

export interface SidebarProps {
  controller: WorkspaceController;
  /** Opens the settings dialog. */
  onOpenSettings?: () => void;
  /** Hears every switch between expanded and rail (and the first state): the title bar needs it. */
  onCollapsedChange?: (collapsed: boolean) => void;
  /** Finds across all open documents; the header shows its button from two documents on. */
  onSearchAll?: () => void;
  /** The content of the footer's "Appearance" popover (`AppearancePanel`); no button without it. */
  appearance?: ReactNode;
  /** Moves a dragged tab before or after another of its group; without it tabs are not dragged. */
  onReorder?: Reorder;
  /** Defaults to the platform the app runs on. */
  mac?: boolean;
}

type OpenMenu = { kind: 'plus' | 'recent' | 'appearance'; x: number; y: number; keyboard: boolean } | null;

const iconButton =
  'tl-focus tl-press tl-icon-tooltip flex h-7 w-7 shrink-0 items-center justify-center rounded-md text-chrome-muted hover:bg-chrome-hover hover:text-chrome-paper aria-expanded:bg-chrome-2 aria-expanded:text-chrome-paper';

const Icon = {
  plus: (
    <svg aria-hidden="true" width="15" height="15" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="1.9" strokeLinecap="round">
      <path d="M12 5v14M5 12h14" />
    </svg>
  ),
  recent: (
    <svg aria-hidden="true" width="15" height="15" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="1.8" strokeLinecap="round">
      <circle cx="12" cy="12" r="8.5" />
      <path d="M12 7.5V12l3 2" />
    </svg>
  ),
  search: (
    <svg aria-hidden="true" width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="1.9" strokeLinecap="round">
      <circle cx="11" cy="11" r="6.5" />
      <path d="m16 16 4.5 4.5" />
    </svg>
  ),
  panel: (
    <svg aria-hidden="true" width="16" height="16" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="1.7">
      <rect x="3.5" y="4.5" width="17" height="15" rx="2.5" />
      <path d="M9.5 4.5v15" />
    </svg>
  ),
  settings: (
    <svg aria-hidden="true" width="16" height="16" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="1.8">
      <circle cx="12" cy="12" r="3" />
      <path d="M19.4 15a1.7 1.7 0 0 0 .3 1.8l.1.1a2 2 0 1 1-2.8 2.8l-.1-.1a1.7 1.7 0 0 0-1.8-.3 1.7 1.7 0 0 0-1 1.5V21a2 2 0 1 1-4 0v-.1a1.7 1.7 0 0 0-1.1-1.5 1.7 1.7 0 0 0-1.8.3l-.1.1a2 2 0 1 1-2.8-2.8l.1-.1a1.7 1.7 0 0 0 .3-1.8 1.7 1.7 0 0 0-1.5-1H3a2 2 0 1 1 0-4h.1a1.7 1.7 0 0 0 1.5-1.1 1.7 1.7 0 0 0-.3-1.8l-.1-.1a2 2 0 1 1 2.8-2.8l.1.1a1.7 1.7 0 0 0 1.8.3H9a1.7 1.7 0 0 0 1-1.5V3a2 2 0 1 1 4 0v.1a1.7 1.7 0 0 0 1 1.5 1.7 1.7 0 0 0 1.8-.3l.1-.1a2 2 0 1 1 2.8 2.8l-.1.1a1.7 1.7 0 0 0-.3 1.8V9a1.7 1.7 0 0 0 1.5 1H21a2 2 0 1 1 0 4h-.1a1.7 1.7 0 0 0-1.5 1Z" />
    </svg>
  ),
  appearance: (
    <svg aria-hidden="true" width="16" height="16" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="1.8">
      <circle cx="12" cy="12" r="8.5" />
      <path d="M12 3.5a8.5 8.5 0 0 0 0 17Z" fill="currentColor" />
    </svg>
  ),
};

function SmallWordmark() {
  return (
    <div aria-label="Tessel" role="img" className="flex min-w-0 items-center gap-1.5 pl-1.5 select-none">
      <svg viewBox="5 4 22 24" aria-hidden="true" className="h-4 w-4 shrink-0">
        <path d="M16 16 6.47 10.5 16 5l9.53 5.5z" fill="var(--chrome-muted)" />
        <path d="M16 16 25.53 10.5v11L16 27z" fill="var(--copper)" />
        <path d="M16 16v11l-9.53-5.5v-11z" fill="var(--chrome-2)" />
      </svg>
      <span className="font-wordmark text-[15px] leading-none tracking-tight text-chrome-paper">
        Tes<span className="text-copper">sel</span>
      </span>
    </div>
  );
}

export function Sidebar({ controller, onOpenSettings, onCollapsedChange, onSearchAll, appearance, onReorder, mac = isMacPlatform() }: SidebarProps) {
  const layout = useSidebarLayout(onCollapsedChange);
  const count = useWorkspaceState(controller, (s) => s.openDocs.length);
  const pinnedSet = useWorkspaceState(controller, (s) => s.pinned);
  const [menu, setMenu] = useState<OpenMenu>(null);
  const [tabMenu, setTabMenu] = useState<TabMenuTarget | null>(null);
  const [filter, setFilter] = useState('');

  useEffect(() => {
    void controller.refreshRecent();
  }, [controller]);

  // A closed document takes its tab menu with it.
  const tabMenuOpen = useWorkspaceState(controller, (s) => (tabMenu ? s.openDocs.some((d) => d.path === tabMenu.doc.path) : false));
  useEffect(() => {
    if (tabMenu && !tabMenuOpen) setTabMenu(null);
  }, [tabMenu, tabMenuOpen]);

  const showFilter = !layout.rail && count >= FILTER_FROM;
  const activeFilter = showFilter ? filter : '';

  const toggleMenu = (kind: 'plus' | 'recent' | 'appearance', button: HTMLElement, below: boolean, keyboard: boolean) => {
    if (menu?.kind === kind) {
      setMenu(null);
      return;
    }
    const rect = button.getBoundingClientRect();
    setTabMenu(null);
    setMenu(below ? { kind, x: rect.left, y: rect.bottom + 4, keyboard } : { kind, x: rect.right + 6, y: rect.top, keyboard });
    if (kind === 'recent') void controller.refreshRecent();
  };
  const menuButton = (kind: 'plus' | 'recent', label: string, icon: ReactNode, side: 'bottom' | 'right') => (
    <button
      type="button"
      aria-label={label}
      data-tl-tooltip={label}
      data-tl-tooltip-side={side}
      aria-haspopup="menu"
      aria-expanded={menu?.kind === kind}
      data-tl-sidebar-menu={kind}
      className={iconButton}
      // A click without a press comes from the keyboard: the menu then takes focus.
      onClick={(event) => toggleMenu(kind, event.currentTarget, side === 'bottom', event.detail === 0)}
    >
      {icon}
    </button>
  );

  const settingsButton = onOpenSettings ? (
    <button
      type="button"
      aria-label="Settings"
      data-tl-tooltip="Settings"
      data-tl-tooltip-side={layout.rail ? 'right' : 'top'}
      data-tl-open-settings=""
      onClick={onOpenSettings}
      className={iconButton}
    >
      {Icon.settings}
    </button>
  ) : null;

  // Every opening is a new menu, even at the same point while the last one is still leaving.
  const openings = useRef(0);
  const onTabMenu = (doc: TabMenuTarget['doc'], title: string, x: number, y: number, keyboard = false) => {
    setMenu(null);
    openings.current += 1;
    setTabMenu({ doc, title, x, y, keyboard, opening: openings.current });
  };

  const popups = (
    <>
      {menu && menu.kind !== 'appearance' ? (
        <PopupMenu
          label={menu.kind === 'plus' ? 'New or open document' : 'Recent documents'}
          name={menu.kind}
          x={menu.x}
          y={menu.y}
          width={menu.kind === 'plus' ? 200 : 260}
          estimatedHeight={menu.kind === 'plus' ? 220 : 420}
          takeFocus={menu.keyboard}
          onClose={() => setMenu(null)}
        >
          {(close) =>
            menu.kind === 'plus' ? <PlusMenuItems controller={controller} close={close} /> : <RecentMenuItems controller={controller} close={close} />
          }
        </PopupMenu>
      ) : null}
      {menu?.kind === 'appearance' && appearance ? (
        <PopupMenu
          label="Appearance"
          name="appearance"
          x={menu.x}
          y={menu.y}
          width={296}
          estimatedHeight={APPEARANCE_HEIGHT}
          takeFocus={menu.keyboard}
          onClose={() => setMenu(null)}
        >
          {() => appearance}
        </PopupMenu>
      ) : null}
      {tabMenu ? (
        <TabContextMenu
          key={tabMenu.opening}
          controller={controller}
          target={tabMenu}
          pinned={pinnedSet.has(tabMenu.doc.path)}
          onClose={() => setTabMenu(null)}
        />
      ) : null}
    </>
  );

  if (layout.rail) {
    return (
      <aside
        aria-label="Sidebar"
        data-tl-sidebar="rail"
        data-tl-drag-region=""
        {...windowDragHandlers}
        style={{ width: RAIL_WIDTH }}
        className="tl-chrome flex h-full shrink-0 flex-col items-stretch bg-chrome text-chrome-paper select-none"
      >
        <div className="flex flex-col items-center gap-1 pt-1.5 pb-2">
          <button
            type="button"
            aria-label={layout.compact ? 'Sidebar compact' : 'Show sidebar'}
            data-tl-tooltip={layout.compact ? 'Sidebar compact' : 'Show sidebar'}
            data-tl-sidebar-toggle="show"
            onClick={() => layout.setOpen(true)}
            className={iconButton}
          >
            {Icon.panel}
          </button>
          {menuButton('plus', 'New or open document', Icon.plus, 'right')}
          {menuButton('recent', 'Recent documents', Icon.recent, 'right')}
        </div>
        <nav aria-label="Open documents" className="min-h-0 flex-1 overflow-x-hidden overflow-y-auto py-1 pl-1.5">
          <TabList controller={controller} variant="rail" onTabMenu={onTabMenu} onReorder={onReorder} />
        </nav>
        <div className="flex flex-col items-center py-2">{settingsButton}</div>
        {popups}
      </aside>
    );
  }

  const onFilterKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Escape' && filter !== '') {
      event.stopPropagation();
      setFilter('');
    }
  };
  const onHandleKey = (event: KeyboardEvent<HTMLDivElement>) => {
    const step = event.key === 'ArrowLeft' ? -KEY_STEP_PX : event.key === 'ArrowRight' ? KEY_STEP_PX : 0;
    if (step === 0) return;
    event.preventDefault();
    layout.resizeTo(layout.width + step);
  };

  return (
    <aside
      aria-label="Sidebar"
      data-tl-sidebar="expanded"
      style={{ width: layout.width }}
      className="tl-chrome relative flex h-full shrink-0 flex-col bg-chrome text-chrome-paper"
    >
      <div
        data-tl-drag-region=""
        {...windowDragHandlers}
        style={{ height: titleBarHeight(mac), paddingLeft: mac ? 76 : 8 }}
        className="flex shrink-0 items-center justify-end pr-2 select-none"
      >
        <button
          type="button"
          aria-label="Collapse sidebar"
          data-tl-tooltip="Collapse sidebar"
          data-tl-tooltip-side="bottom"
          data-tl-sidebar-toggle="collapse"
          onClick={() => layout.setOpen(false)}
          className={iconButton}
        >
          {Icon.panel}
        </button>
      </div>
      <div className="flex items-center justify-between pt-1 pr-2 pb-2 pl-4">
        <h2 className="text-[11px] font-semibold tracking-[0.14em] text-chrome-muted uppercase">Documents</h2>
        <div className="flex items-center gap-0.5">
          {count >= 2 && onSearchAll ? (
            <button
              type="button"
              aria-label="Search contents of open documents"
              data-tl-tooltip="Search contents of open documents"
              data-tl-tooltip-side="bottom"
              onClick={onSearchAll}
              className={iconButton}
            >
              {Icon.search}
            </button>
          ) : null}
          {menuButton('plus', 'New or open document', Icon.plus, 'bottom')}
          {menuButton('recent', 'Recent documents', Icon.recent, 'bottom')}
        </div>
      </div>
      {showFilter ? (
        <div className="tl-fade-in px-3 pb-2">
          <input
            type="search"
            value={filter}
            placeholder="Filter names…"
            aria-label="Filter open documents"
            data-tl-sidebar-filter=""
            onChange={(event) => setFilter(event.target.value)}
            onKeyDown={onFilterKey}
            className="tl-focus w-full rounded-md border border-chrome-line bg-chrome-2 px-2.5 py-1 text-[12.5px] text-chrome-paper placeholder:text-chrome-muted-2 focus:border-copper"
          />
        </div>
      ) : null}
      <nav aria-label="Open documents" className="min-h-0 flex-1 overflow-y-auto pt-3 pb-3 pl-2">
        <TabList controller={controller} filter={activeFilter} onTabMenu={onTabMenu} onReorder={onReorder} />
      </nav>
      <div className="flex items-center gap-0.5 border-t border-chrome-line px-2 py-2">
        <SmallWordmark />
        <span className="flex-1" />
        {settingsButton}
        {appearance ? (
          <button
            type="button"
            aria-label="Appearance"
            data-tl-tooltip="Appearance"
            data-tl-tooltip-side="top"
            aria-haspopup="menu"
            aria-expanded={menu?.kind === 'appearance'}
            onClick={(event) => {
              const rect = event.currentTarget.getBoundingClientRect();
              if (menu?.kind === 'appearance') setMenu(null);
              else {
                setTabMenu(null);
                setMenu({ kind: 'appearance', x: rect.left, y: rect.top - APPEARANCE_HEIGHT - 8, keyboard: event.detail === 0 });
              }
            }}
            className={iconButton}
          >
            {Icon.appearance}
          </button>
        ) : null}
      </div>
      <div
        role="separator"
        aria-orientation="vertical"
        aria-label="Resize sidebar"
        title="Resize sidebar"
        aria-valuemin={SIDEBAR_MIN_WIDTH}
        aria-valuemax={SIDEBAR_MAX_WIDTH}
        aria-valuenow={Math.round(layout.width)}
        tabIndex={0}
        data-tl-sidebar-resize=""
        onPointerDown={layout.startResize}
        onKeyDown={onHandleKey}
        className={`tl-focus absolute top-0 -right-[3px] bottom-0 z-20 w-[6px] cursor-col-resize transition-colors hover:bg-copper/40 ${
          layout.resizing ? 'bg-copper/50' : ''
        }`}
      />
      {popups}
    </aside>
  );
}
