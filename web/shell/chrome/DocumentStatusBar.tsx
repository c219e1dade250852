// The status bar of the workspace's active document, wired to the controller.
import { editImageExternal, errorMessage } from '../bridge';
import { traitsOf } from '../formats';
import { useLiveEdit } from '../workspace/edits';
import { useWorkspaceState, type WorkspaceController } from '../workspace/controller';
import { findDoc } from '../workspace/state';
import { StatusBar } from './StatusBar';

export interface DocumentStatusBarProps {
  controller: WorkspaceController;
  /** The global `autoSave` setting and its switch. */
  autoSave: boolean;
  onToggleAutoSave(): void;
  /** The save flow; the workspace's save command without it. */
  onSave?: (path: string) => void;
  /** Copies the whole document (shown for formats with Markdown output). */
  onCopy?: (path: string) => void;
}

/** Nothing when no document is active. */
export function DocumentStatusBar({ controller, autoSave, onToggleAutoSave, onSave, onCopy }: DocumentStatusBarProps) {
  const doc = useWorkspaceState(controller, (s) => findDoc(s, s.activePath) ?? null);
  const live = useLiveEdit(controller.edits, doc?.path ?? '');
  // Dirtiness reads the panes' marks and state too; re-render when they change.
  useWorkspaceState(controller, (s) => s.changed);
  useWorkspaceState(controller, (s) => s.paneState);
  if (!doc) return null;
  const path = doc.path;
  const canSave = traitsOf(doc.format).editable && controller.canSaveNow(path);
  const save = () => {
    if (onSave) onSave(path);
    else void controller.saveCommand(path);
  };
  const paint = async () => {
    try {
      await editImageExternal(path);
    } catch (err) {
      controller.setError(errorMessage(err));
    }
  };
  return (
    <StatusBar
      // Each document counts afresh: a long text's count must not show another's meanwhile.
      key={path}
      format={doc.format}
      text={live ?? doc.content}
      dirty={controller.isDirty(doc)}
      canSave={canSave}
      autoSave={autoSave}
      onToggleAutoSave={onToggleAutoSave}
      onSave={save}
      onCopy={onCopy ? () => onCopy(path) : undefined}
      onPaint={() => void paint()}
      onClose={() => controller.requestClose(path)}
    />
  );
}
