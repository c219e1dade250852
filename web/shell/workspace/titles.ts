// The titles of the active document that follow its live text.
import { useWorkspaceState, type WorkspaceController } from './controller';
import { useLiveEdit } from './edits';
import { titleFor, windowTitleFor } from './rules';
import { findDoc } from './state';

/** The tab and window titles of the active document, or null when none is active. */
export function useActiveTitles(controller: WorkspaceController): { tab: string; window: string } | null {
  const active = useWorkspaceState(controller, (s) => findDoc(s, s.activePath) ?? null);
  const live = useLiveEdit(controller.edits, active?.path ?? '');
  if (!active) return null;
  return { tab: titleFor(active, live), window: windowTitleFor(active, live) };
}
