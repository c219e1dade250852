// The open documents as tab rows (expanded sidebar) or badge buttons (rail):
// activation, middle-click close, the tab menu, pinning and the dirty mark.
// Each row follows its own document's live text, so typing re-renders one row.
import { useMemo } from 'react';
import { isUntitled } from '../bridge';
import { useWorkspaceState, type WorkspaceController } from '../workspace/controller';
import { titleFor } from '../workspace/rules';
import type { OpenDocument } from '../workspace/types';
import { FormatBadge } from './badge';
import { RailTabs } from './RailTabs';
import { useTabDrag, type Reorder, type TabDrag } from './drag';
import { ConcaveCorner, DropMarks, onTabListKey, tabPointer, useTab, type OpenTabMenu } from './tabParts';

/** Pinned documents first, otherwise tab order. */
export function sidebarOrder(docs: readonly OpenDocument[], pinned: ReadonlySet<string>): OpenDocument[] {
  return [...docs].sort((a, b) => Number(pinned.has(b.path)) - Number(pinned.has(a.path)));
}

/** The filter matches when its lower-cased text occurs in the title or the path. */
export function matchesFilter(filter: string, title: string, path: string): boolean {
  const needle = filter.toLowerCase();
  return needle === '' || title.toLowerCase().includes(needle) || path.toLowerCase().includes(needle);
}

export type { OpenTabMenu };

export interface TabListProps {
  controller: WorkspaceController;
  /** Rows of the expanded sidebar, or the rail's badge buttons. */
  variant?: 'rows' | 'rail';
  /** Filter text of the expanded sidebar. */
  filter?: string;
  /** Opens the tab context menu at the pointer. */
  onTabMenu?: OpenTabMenu;
  /** Moves a dragged tab; without it tabs are not dragged. */
  onReorder?: Reorder;
}

export function TabList({ controller, variant = 'rows', filter = '', onTabMenu, onReorder }: TabListProps) {
  const docs = useWorkspaceState(controller, (s) => s.openDocs);
  const pinned = useWorkspaceState(controller, (s) => s.pinned);
  const activePath = useWorkspaceState(controller, (s) => s.activePath);
  const ordered = useMemo(() => sidebarOrder(docs, pinned), [docs, pinned]);
  const drag = useTabDrag(pinned, onReorder);
  const shown = useMemo(
    () =>
      filter === ''
        ? ordered
        : ordered.filter((doc) => matchesFilter(filter, titleFor(doc, controller.edits.getEditSnapshot(doc.path)), doc.web?.url ?? doc.path)),
    [ordered, filter, controller],
  );
  if (variant === 'rail') {
    return <RailTabs controller={controller} docs={ordered} activePath={activePath} onTabMenu={onTabMenu} drag={drag} />;
  }
  if (ordered.length === 0) {
    const quick = 'tl-focus rounded px-1 py-0.5 text-[12px] text-chrome-muted underline-offset-2 hover:text-chrome-paper hover:underline';
    return (
      <div className="px-3 py-2">
        <p className="text-[12.5px] text-chrome-muted">No documents open.</p>
        <div className="mt-1.5 -ml-1 flex flex-wrap gap-x-2">
          <button type="button" className={quick} onClick={() => void controller.onOpenDialog()}>
            Open file…
          </button>
          <button type="button" className={quick} onClick={() => controller.openUrlDialog()}>
            Open URL…
          </button>
        </div>
      </div>
    );
  }
  if (shown.length === 0) {
    return <p className="px-3 py-2 text-[12.5px] text-chrome-muted">No matches.</p>;
  }
  return (
    <ul role="list" data-tl-tab-list="" className="flex flex-col gap-px" onKeyDown={onTabListKey}>
      {shown.map((doc) => (
        <TabRow
          key={doc.tabKey}
          controller={controller}
          doc={doc}
          active={doc.path === activePath}
          pinned={pinned.has(doc.path)}
          onTabMenu={onTabMenu}
          drag={drag}
        />
      ))}
    </ul>
  );
}

interface RowProps {
  controller: WorkspaceController;
  doc: OpenDocument;
  active: boolean;
  onTabMenu?: OpenTabMenu;
  drag?: TabDrag;
}

function StarIcon({ filled }: { filled: boolean }) {
  return (
    <svg aria-hidden="true" width="12" height="12" viewBox="0 0 24 24" fill={filled ? 'currentColor' : 'none'} stroke="currentColor" strokeWidth="2" strokeLinejoin="round">
      <path d="m12 3 2.8 5.7 6.2.9-4.5 4.4 1 6.2L12 17.3 6.5 20.2l1-6.2L3 9.6l6.2-.9Z" />
    </svg>
  );
}

function TabRow({ controller, doc, active, pinned, onTabMenu, drag }: RowProps & { pinned: boolean }) {
  const { title, dirty } = useTab(controller, doc);
  const where = doc.web ? doc.web.url : doc.path;
  const hover = active ? 'hover:bg-[rgb(0_0_0/0.08)]' : 'hover:bg-chrome-2 hover:text-chrome-paper';
  return (
    <li
      data-tl-tab={doc.path}
      data-tl-active={active ? 'true' : 'false'}
      data-tl-dirty={dirty ? 'true' : 'false'}
      data-tl-pinned={pinned ? 'true' : 'false'}
      data-tl-dragging={drag?.dragging === doc.path ? 'true' : undefined}
      className={`group relative flex items-center rounded-l-lg text-[13px] ${drag?.dragging === doc.path ? 'opacity-45' : ''} ${
        active ? 'bg-reader-surface text-reader-text' : 'text-chrome-muted hover:bg-chrome-hover hover:text-chrome-paper'
      }`}
    >
      <DropMarks drag={drag} path={doc.path} />
      {active && (
        <>
          <ConcaveCorner edge="top" size={12} />
          <ConcaveCorner edge="bottom" size={12} />
          <span aria-hidden="true" className="absolute top-1.5 bottom-1.5 left-0 w-0.5 rounded-full bg-copper" />
        </>
      )}
      <button
        type="button"
        title={where}
        aria-current={active ? 'page' : undefined}
        {...tabPointer(controller, doc, title, onTabMenu, drag)}
        className="tl-focus flex min-w-0 flex-1 items-center gap-2.5 rounded-l-lg py-1.5 pr-1 pl-3 text-left"
      >
        <FormatBadge path={doc.path} format={doc.format} />
        <span className={`min-w-0 flex-1 truncate ${active ? 'font-medium' : ''}`}>{title}</span>
        {dirty && (
          <span data-tl-dirty-mark="" aria-label="Unsaved changes" role="img" className="h-1.5 w-1.5 shrink-0 rounded-full bg-copper" />
        )}
      </button>
      {doc.web ? null : (
        <button
          type="button"
          aria-label={`${pinned ? 'Unpin' : 'Pin'} ${title}`}
          aria-pressed={pinned}
          title={pinned ? 'Unpin' : 'Pin'}
          data-tl-tab-pin=""
          disabled={isUntitled(doc.path)}
          onClick={() => void controller.togglePinned(doc.path)}
          className={`tl-focus tl-sidebar-close flex h-5 w-5 shrink-0 items-center justify-center rounded disabled:hidden ${hover} ${
            pinned ? 'text-copper opacity-100' : 'opacity-0 group-focus-within:opacity-100 group-hover:opacity-100'
          }`}
        >
          <StarIcon filled={pinned} />
        </button>
      )}
      <button
        type="button"
        aria-label={`Close ${title}`}
        title={`Close ${title}`}
        data-tl-tab-close=""
        onClick={() => controller.requestClose(doc.path)}
        className={`tl-focus tl-sidebar-close mr-1.5 flex h-5 w-5 shrink-0 items-center justify-center rounded text-[11px] ${hover} ${
          active ? 'text-reader-text/60' : 'opacity-0 group-focus-within:opacity-100 group-hover:opacity-100'
        }`}
      >
        ✕
      </button>
    </li>
  );
}
