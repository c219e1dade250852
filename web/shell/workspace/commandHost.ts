// The workspace as the host of the commands (menus, palette, shortcuts): each command becomes a
// controller operation, and the state the commands read is gathered from the workspace.
import { useMemo } from 'react';
import type { CommandContext, CommandHost } from '../commands';
import type { FindController } from '../find';
import type { Settings, SettingsPatch } from '../settings';
import type { WorkspaceController } from './controller';
import { traitsOf } from '../formats';
import { paneFor } from './registry';
import { useWorkspaceState } from './controller';

export interface ShellActions {
  openSettings(): void;
  togglePalette(): void;
  openShortcutsHelp(): void;
  toggleDistractionFree(): void;
  updateSettings(patch: SettingsPatch): void;
}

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
    saveAs: (path) => void controller.onSaveAs(path),
    print: (path) => void controller.print(path),
    copyContents: (path) => void controller.copyContents(path),
    copyRenderedMarkdown: (path) => void controller.copyRenderedMarkdown(path),
    duplicateAsDraft: (path) => void controller.duplicateDocument(path),
    exportHtml: (path) => void controller.exportMarkdownAs('html', path),
    exportText: (path) => void controller.exportMarkdownAs('txt', path),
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
  // Whether saving applies may follow the pane's state (an image's changes).
  const changed = useWorkspaceState(controller, (s) => s.changed);
  const recent = useWorkspaceState(controller, (s) => s.recent);
  const { wordWrap, spellcheck, contrast } = settings;
  const provider = activePath ? find.getProvider(activePath) : null;
  return useMemo(() => {
    const activeDoc = docs.find((doc) => doc.path === activePath) ?? null;
    const traits = activeDoc ? traitsOf(activeDoc.format) : null;
    const pane = activeDoc ? paneFor(activeDoc.format) : null;
    return {
      documents: docs.map((doc) => ({ path: doc.path, title: controller.titleFor(doc) })),
      active:
        activeDoc && traits && pane
          ? {
              path: activeDoc.path,
              format: activeDoc.format,
              view: views[activeDoc.path] ?? null,
              editable: traits.editable && controller.canSaveNow(activeDoc.path),
              saveAs: traits.editable,
              printable: controller.canPrintNow(activeDoc.path, traits.printable),
              textReplaceable: traits.textReplaceable,
              viewSwitch: traits.viewSwitch,
              markdown: traits.markdown,
              events: pane.events ?? {},
              menus: pane.menus,
            }
          : null,
      recent,
      settings: { wordWrap, spellcheck, contrast },
      find: { open: find.isOpen, canOpen: find.canOpen, canReplace: provider?.canReplace ?? false },
      docxMenu: activeDoc ? controller.docxMenuFor(activeDoc.path) : null,
    };
  }, [controller, docs, activePath, views, changed, recent, wordWrap, spellcheck, contrast, find.isOpen, find.canOpen, provider]);
}
