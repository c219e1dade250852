// The status bar of the workspace's active document, wired to the controller.
import { editImageExternal } from '../bridge';
import { useLiveEdit } from '../workspace/edits';
import { useWorkspaceState, type WorkspaceController } from '../workspace/controller';
import { findDoc } from '../workspace/state';
import { showsSave, StatusBar } from './StatusBar';

export interface DocumentStatusBarProps {
  controller: WorkspaceController;
  /** The global `autoSave` setting and its switch. */
  autoSave: boolean;
  onToggleAutoSave(): void;
  /** The save flow; without it DOCX saves through its pane's menu and text in place. */
  onSave?: (path: string) => void;
  /** Copies the whole Markdown document (shown for Markdown and MDX). */
  onCopy?: (path: string) => void;
}

/** Nothing when no document is active. */
export function DocumentStatusBar({ controller, autoSave, onToggleAutoSave, onSave, onCopy }: DocumentStatusBarProps) {
  const doc = useWorkspaceState(controller, (s) => findDoc(s, s.activePath) ?? null);
  const live = useLiveEdit(controller.edits, doc?.path ?? '');
  // Dirtiness reads several parts of the state; re-render when any of them changes.
  useWorkspaceState(controller, (s) => s.docxDirty);
  useWorkspaceState(controller, (s) => s.imageDirty);
  useWorkspaceState(controller, (s) => s.htmlPages);
  if (!doc) return null;
  const path = doc.path;
  const state = controller.getState();
  const canSave = showsSave(doc.format, { docxMenuReady: controller.docxMenuFor(path) !== null, imageDirty: state.imageDirty.has(path) });
  const save = () => {
    if (onSave) onSave(path);
    else if (doc.format === 'docx') controller.docxMenuFor(path)?.save();
    else void controller.onSave(path);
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
      onPaint={() => void editImageExternal(path)}
      onClose={() => controller.requestClose(path)}
    />
  );
}
