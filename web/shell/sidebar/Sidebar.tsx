// The column left of the documents: the "Documents" header with the ways to
// open something, and the open documents as tabs.
import type { WorkspaceController } from '../workspace/controller';
import { TabList } from './TabList';

export const SIDEBAR_WIDTH = 256;

const iconButton =
  'tl-focus tl-press flex h-7 w-7 items-center justify-center rounded-md text-chrome-muted hover:bg-chrome-hover hover:text-chrome-paper';

export function Sidebar({ controller, onOpenSettings }: { controller: WorkspaceController; onOpenSettings?: () => void }) {
  return (
    <aside
      aria-label="Sidebar"
      data-tl-sidebar=""
      style={{ width: SIDEBAR_WIDTH }}
      className="tl-chrome flex h-full shrink-0 flex-col bg-chrome text-chrome-paper"
    >
      <div className="flex items-center justify-between pt-3 pr-2 pb-2 pl-4">
        <h2 className="text-[11px] font-semibold tracking-[0.14em] text-chrome-muted uppercase">Documents</h2>
        <div className="flex items-center gap-0.5">
          <button type="button" aria-label="New text" title="New text (Ctrl+N)" className={iconButton} onClick={() => controller.newDocument('txt')}>
            <svg aria-hidden="true" width="15" height="15" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="1.9" strokeLinecap="round">
              <path d="M12 5v14M5 12h14" />
            </svg>
          </button>
          <button type="button" aria-label="Open file…" title="Open file… (Ctrl+O)" className={iconButton} onClick={() => void controller.onOpenDialog()}>
            <svg aria-hidden="true" width="15" height="15" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="1.8" strokeLinejoin="round">
              <path d="M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2Z" />
            </svg>
          </button>
          <button type="button" aria-label="Open URL…" title="Open URL…" className={iconButton} onClick={() => controller.openUrlDialog()}>
            <svg aria-hidden="true" width="15" height="15" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="1.8">
              <circle cx="12" cy="12" r="9" />
              <path d="M3 12h18M12 3c2.5 2.7 3.8 5.7 3.8 9s-1.3 6.3-3.8 9c-2.5-2.7-3.8-5.7-3.8-9S9.5 5.7 12 3Z" />
            </svg>
          </button>
        </div>
      </div>
      <nav aria-label="Open documents" className="min-h-0 flex-1 overflow-y-auto pb-3 pl-2">
        <TabList controller={controller} />
      </nav>
      {onOpenSettings && (
        <div className="flex items-center border-t border-chrome-2 px-2 py-2">
          <button
            type="button"
            aria-label="Settings"
            title="Settings (Ctrl+,)"
            data-tl-open-settings=""
            onClick={onOpenSettings}
            className={iconButton}
          >
            <svg aria-hidden="true" width="16" height="16" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="1.8">
              <circle cx="12" cy="12" r="3" />
              <path d="M19.4 15a1.7 1.7 0 0 0 .3 1.8l.1.1a2 2 0 1 1-2.8 2.8l-.1-.1a1.7 1.7 0 0 0-1.8-.3 1.7 1.7 0 0 0-1 1.5V21a2 2 0 1 1-4 0v-.1a1.7 1.7 0 0 0-1.1-1.5 1.7 1.7 0 0 0-1.8.3l-.1.1a2 2 0 1 1-2.8-2.8l.1-.1a1.7 1.7 0 0 0 .3-1.8 1.7 1.7 0 0 0-1.5-1H3a2 2 0 1 1 0-4h.1a1.7 1.7 0 0 0 1.5-1.1 1.7 1.7 0 0 0-.3-1.8l-.1-.1a2 2 0 1 1 2.8-2.8l.1.1a1.7 1.7 0 0 0 1.8.3H9a1.7 1.7 0 0 0 1-1.5V3a2 2 0 1 1 4 0v.1a1.7 1.7 0 0 0 1 1.5 1.7 1.7 0 0 0 1.8-.3l.1-.1a2 2 0 1 1 2.8 2.8l-.1.1a1.7 1.7 0 0 0-.3 1.8V9a1.7 1.7 0 0 0 1.5 1H21a2 2 0 1 1 0 4h-.1a1.7 1.7 0 0 0-1.5 1Z" />
            </svg>
          </button>
        </div>
      )}
    </aside>
  );
}
