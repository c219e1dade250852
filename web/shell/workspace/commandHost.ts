// The workspace as the host of the commands (menus, palette, shortcuts): each command becomes a
// controller operation, and the state the commands read is gathered from the workspace.
import { useMemo } from 'react';
import type { CommandContext, CommandHost } from '../commands';
import type { FindController } from '../find';
import type { Settings, SettingsPatch } from '../settings';
import { toast } from '../toasts';
import type { WorkspaceController } from './controller';
import { canEdit, canPrint, canSaveAs, isTextReplaceable } from './rules';
import { useWorkspaceState } from './controller';

export interface ShellActions {
  openSettings(): void;
  togglePalette(): void;
  openShortcutsHelp(): void;
  toggleDistractionFree(): void;
  updateSettings(patch: SettingsPatch): void;
}

const MARKDOWN_OUTPUT_LATER = 'Markdown export comes with the Markdown editor, which is not in this build yet.';

export function createCommandHost(controller: WorkspaceController, find: () => FindController, shell: () => ShellActions): CommandHost {
  return {
    activate: (path) => controller.activate(path),
    newDraft: (format) => void controller.newDocument(format as Parameters<WorkspaceController['newDocument']>[0]),
    openDialog: () => void controller.onOpenDialog(),
    openUrlDialog: () => controller.openUrlDialog(),
    openFromClipboard: () => void controller.openFromClipboard(),
    openRecent: (entry) => void controller.openRecent(entry),
    reopenClosed: () => void controller.reopenLastClosed(),
    requestClose: (path) => controller.requestClose(path),
    reload: (path) => void controller.reload(path),
    save: (path) => void controller.saveCommand(path),
    saveHtml: (path) => void controller.saveCommand(path),
    saveAs: (path) => void controller.onSaveAs(path),
    print: (path) => void controller.print(path),
    copyContents: (path) => void controller.copyContents(path),
    copyRenderedMarkdown: () => void toast(MARKDOWN_OUTPUT_LATER),
    duplicateAsDraft: (path) => void controller.duplicateDocument(path),
    exportHtml: () => void toast(MARKDOWN_OUTPUT_LATER),
    exportText: () => void toast(MARKDOWN_OUTPUT_LATER),
    setView: (path, view) => {
      if (controller.getState().activePath !== path) controller.activate(path);
      controller.onChangeView(view);
    },
    openFind: (replace) => find().openFind(replace),
    updateSettings: (patch) => shell().updateSettings(patch),
    openSettings: () => shell().openSettings(),
    togglePalette: () => shell().togglePalette(),
    openShortcutsHelp: () => shell().openShortcutsHelp(),
    toggleDistractionFree: () => shell().toggleDistractionFree(),
  };
}

/** What the commands read, rebuilt when the workspace, the settings or find change. */
export function useCommandContext(
  controller: WorkspaceController,
  settings: Pick<Settings, 'wordWrap' | 'spellcheck' | 'contrast'>,
  find: FindController,
): CommandContext {
  const docs = useWorkspaceState(controller, (s) => s.openDocs);
  const activePath = useWorkspaceState(controller, (s) => s.activePath);
  const views = useWorkspaceState(controller, (s) => s.views);
  const recent = useWorkspaceState(controller, (s) => s.recent);
  const { wordWrap, spellcheck, contrast } = settings;
  const provider = activePath ? find.getProvider(activePath) : null;
  return useMemo(() => {
    const activeDoc = docs.find((doc) => doc.path === activePath) ?? null;
    return {
      documents: docs.map((doc) => ({ path: doc.path, title: controller.titleFor(doc) })),
      active: activeDoc
        ? {
            path: activeDoc.path,
            format: activeDoc.format,
            view: views[activeDoc.path] ?? null,
            editable: canEdit(activeDoc.format),
            saveAs: canSaveAs(activeDoc.format),
            printable: canPrint(activeDoc.format),
            textReplaceable: isTextReplaceable(activeDoc.format),
          }
        : null,
      recent,
      settings: { wordWrap, spellcheck, contrast },
      find: { open: find.isOpen, canOpen: find.canOpen, canReplace: provider?.canReplace ?? false },
      docxMenu: activeDoc ? controller.docxMenuFor(activeDoc.path) : null,
    };
  }, [controller, docs, activePath, views, recent, wordWrap, spellcheck, contrast, find.isOpen, find.canOpen, provider]);
}
