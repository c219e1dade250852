// The sidebar's menus: new or open (plus), and the recent files.
import { clearRecent } from '../bridge';
import { MenuItem, MenuSeparator } from '../commands/Dropdown';
import { useWorkspaceState, type WorkspaceController } from '../workspace/controller';
import { FormatBadge } from './badge';

export const RECENT_MENU_LIMIT = 12;

export function PlusMenuItems({ controller, close }: { controller: WorkspaceController; close(): void }) {
  const run = (action: () => void) => () => {
    close();
    action();
  };
  return (
    <>
      <MenuItem onRun={run(() => controller.newDocument('txt'))}>New text</MenuItem>
      <MenuItem onRun={run(() => controller.newDocument('md'))}>New Markdown</MenuItem>
      <MenuItem onRun={run(() => controller.newDocument('docx'))}>New DOCX</MenuItem>
      <MenuSeparator />
      <MenuItem onRun={run(() => void controller.onOpenDialog())}>Open file…</MenuItem>
      <MenuItem onRun={run(() => controller.openUrlDialog())}>Open URL…</MenuItem>
      <MenuItem onRun={run(() => void controller.openFromClipboard())}>From clipboard</MenuItem>
    </>
  );
}

/** Forgets the recent files; the list then reloads empty. A failure keeps the list. */
export async function clearRecentFiles(controller: WorkspaceController): Promise<void> {
  try {
    await clearRecent();
  } catch {
    return;
  }
  await controller.refreshRecent();
}

export function RecentMenuItems({ controller, close }: { controller: WorkspaceController; close(): void }) {
  const recent = useWorkspaceState(controller, (s) => s.recent);
  const shown = recent.slice(0, RECENT_MENU_LIMIT);
  return (
    <div data-tl-recent-menu="">
      <div className="px-2.5 pt-1 pb-1 text-[10.5px] font-semibold tracking-[0.12em] text-muted uppercase">Recent</div>
      {shown.length === 0 ? (
        <p className="px-2.5 py-1.5 text-[12.5px] text-muted">Nothing yet.</p>
      ) : (
        <>
          {/* Tokens are new on every reload of the list (the menu reloads it as it opens): keyed by
              place, the focused item survives the reload. */}
          {shown.map((entry, index) => (
            <MenuItem
              key={index}
              onRun={() => {
                close();
                void controller.openRecent(entry);
              }}
            >
              <span title={entry.displayName} data-tl-recent={entry.token} className="flex min-w-0 items-center gap-2">
                <FormatBadge path={entry.displayName} format={entry.format} size={14} />
                <span className="truncate">{entry.displayName}</span>
              </span>
            </MenuItem>
          ))}
          <MenuSeparator />
          <MenuItem
            onRun={() => {
              close();
              void clearRecentFiles(controller);
            }}
          >
            Clear recent files
          </MenuItem>
        </>
      )}
    </div>
  );
}
