// The application's commands: what each one is called, where it is offered,
// when it applies, and what it does (their keys are in keys.ts). The workspace
// supplies the operations (`CommandHost`) and a snapshot of its state
// (`CommandContext`); menus, the palette and the key handler all run commands
// from this one list.
import { openDevtools, type DocumentFormat, type RecentFile, type ViewMode } from '../bridge';
import { FIND_STEP_EVENT } from '../find/FindBar';
import type { Settings, SettingsPatch } from '../settings/record';
import { QUICK_PRESET_IDS, themePreset } from '../theme/presets';
import { TOGGLE_SIDEBAR_EVENT } from '../sidebar/layout';
import type { PaneEvents } from '../workspace/descriptor';
import { dispatchPaneEvent, PANE_EVENTS, type PaneEventName } from '../workspace/events';
import type { DocxFormatCommand, DocxMenuApi } from '../workspace/paneProps';
import { stepTab, tabAt } from '../workspace/rules';

export type { DocxFormatCommand, DocxMenuApi };

/** The active document as far as commands care: its format, view and what the workspace allows on it now. */
export interface ActiveDocument {
  path: string;
  format: DocumentFormat;
  /** The current view of formats that have one. */
  view: ViewMode | null;
  /** Saving applies now (an editable format whose pane is ready to save). */
  editable: boolean;
  /** Save As applies. */
  saveAs: boolean;
  /** Printing applies now. */
  printable: boolean;
  /** Its text is edited as text (text, Markdown, MDX, HTML). */
  textReplaceable: boolean;
  /** The two views it switches between: preview and source, or scripts on and off. */
  viewSwitch: 'source' | 'scripts' | null;
  /** Markdown output (export, copying it rendered) applies. */
  markdown: boolean;
  /** The window events its pane answers in place of a command. */
  events: PaneEvents;
  /** The title bar's document menus apply. */
  menus: boolean;
}

/** An open tab, in tab order. */
export interface TabEntry {
  path: string;
  title: string;
}

/** The workspace state commands read; rebuilt by the workspace on every change. */
export interface CommandContext {
  /** Open documents in tab order (not the sidebar's pinned-first order). */
  documents: readonly TabEntry[];
  active: ActiveDocument | null;
  recent: readonly RecentFile[];
  settings: Pick<Settings, 'wordWrap' | 'spellcheck' | 'contrast'>;
  find: {
    open: boolean;
    /** Find can open for the active document. */
    canOpen: boolean;
    /** The active provider can replace. */
    canReplace: boolean;
  };
  /** The menu operations of the active DOCX pane, once it has registered them. */
  docxMenu: DocxMenuApi | null;
}

/**
 * What the workspace does for commands. Each method reports its own failures
 * (error dialog, toasts); none of them throws back into the caller.
 */
export interface CommandHost {
  activate(path: string): void;
  /** A new untitled draft of the format. */
  newDraft(format: DocumentFormat): void;
  openDialog(): void;
  openUrlDialog(): void;
  openFromClipboard(): void;
  openRecent(entry: RecentFile): void;
  reopenClosed(): void;
  /** Closes the document, asking first when it has unsaved changes. */
  requestClose(path: string): void;
  /** Compares the file with the disk and reloads it when changed (not forced). */
  reload(path: string): void;
  /** Saves the document the way its pane saves (the pages of an HTML document, a Word document's editor). */
  save(path: string): void;
  saveAs(path: string): void;
  print(path: string): void;
  copyContents(path: string): void;
  copyRenderedMarkdown(path: string): void;
  duplicateAsDraft(path: string): void;
  exportHtml(path: string): void;
  exportText(path: string): void;
  setView(path: string, view: ViewMode): void;
  openFind(replace: boolean): void;
  updateSettings(patch: SettingsPatch): void;
  openSettings(): void;
  togglePalette(): void;
  openShortcutsHelp(): void;
  toggleDistractionFree(): void;
}

export type CommandGroup = 'file' | 'tabs' | 'edit' | 'view' | 'format' | 'insert' | 'inspect' | 'app';

export type CommandId =
  | 'file.newText'
  | 'file.open'
  | 'file.openUrl'
  | 'file.openClipboard'
  | 'file.reopenClosed'
  | 'file.save'
  | 'file.saveAs'
  | 'file.print'
  | 'file.reload'
  | 'file.copyContents'
  | 'file.copyRendered'
  | 'file.duplicate'
  | 'file.exportHtml'
  | 'file.exportText'
  | 'docx.pageSetup'
  | 'tabs.close'
  | 'tabs.next'
  | 'tabs.previous'
  | 'tabs.jump'
  | 'edit.undo'
  | 'edit.redo'
  | 'edit.cut'
  | 'edit.copy'
  | 'edit.paste'
  | 'edit.selectAll'
  | 'edit.find'
  | 'edit.findNext'
  | 'edit.findPrevious'
  | 'edit.replace'
  | 'view.sidebar'
  | 'view.resetFontSize'
  | 'view.distractionFree'
  | 'view.palette'
  | 'view.help'
  | 'view.wordWrap'
  | 'view.spellCheck'
  | 'view.contrast'
  | 'view.interactive'
  | 'view.safe'
  | 'view.preview'
  | 'view.source'
  | 'app.settings'
  | 'inspect.devtools'
  | 'inspect.f12'
  | `format.${DocxFormatCommand}`
  | 'insert.table'
  | 'insert.image'
  | 'insert.pageBreak'
  | 'insert.toc'
  | `theme.${string}`;

export interface Command {
  id: CommandId;
  /** The text menus and the palette show; some follow the state ("Word wrap: Off"). */
  title: string | ((ctx: CommandContext) => string);
  group: CommandGroup;
  /** Whether the command applies now; a command that does not apply does nothing. */
  when(ctx: CommandContext): boolean;
  /** Shown with a check mark when true. */
  checked?(ctx: CommandContext): boolean;
  /** `arg` is the tab number of "tabs.jump". */
  run(host: CommandHost, ctx: CommandContext, arg?: number): void;
}

const always = () => true;
const hasActive = (ctx: CommandContext) => ctx.active !== null;
const textReplaceable = (ctx: CommandContext) => ctx.active?.textReplaceable === true;
const isMarkdown = (ctx: CommandContext) => ctx.active?.markdown === true;
const switchesSource = (ctx: CommandContext) => ctx.active?.viewSwitch === 'source';
const switchesScripts = (ctx: CommandContext) => ctx.active?.viewSwitch === 'scripts';
/** The Word menu operations, which only the active Word document's pane registers. */
const docxMenuOf = (ctx: CommandContext) => (ctx.active ? ctx.docxMenu : null);

function onActive(action: (host: CommandHost, path: string, ctx: CommandContext) => void) {
  return (host: CommandHost, ctx: CommandContext) => {
    if (ctx.active) action(host, ctx.active.path, ctx);
  };
}

/** Asks the open find bar to step to the next (1) or previous (-1) match. */
function stepFind(dir: 1 | -1): void {
  window.dispatchEvent(new CustomEvent(FIND_STEP_EVENT, { detail: { dir } }));
}

/** Runs one of the browser's edit commands on the focused element; old, but the only way to reach the native clipboard actions. */
function editCommand(name: 'cut' | 'copy' | 'paste' | 'selectAll'): void {
  try {
    document.execCommand(name);
  } catch {
    // A webview that refuses the command leaves the selection as it was.
  }
}

function stepTo(dir: 1 | -1) {
  return (host: CommandHost, ctx: CommandContext) => {
    const target = stepTab(
      ctx.documents.map((doc) => doc.path),
      ctx.active?.path ?? null,
      dir,
    );
    if (target) host.activate(target);
  };
}

function viewCommand(id: CommandId, title: string, view: ViewMode, when: (ctx: CommandContext) => boolean): Command {
  return {
    id,
    title,
    group: 'view',
    when,
    checked: (ctx) => ctx.active?.view === view,
    run: onActive((host, path) => host.setView(path, view)),
  };
}

/** A checked command that turns an on/off setting over. */
function settingSwitch(id: CommandId, title: string, key: 'wordWrap' | 'spellcheck'): Command {
  return {
    id,
    title,
    group: 'view',
    when: always,
    checked: (ctx) => ctx.settings[key],
    run: (host, ctx) => host.updateSettings({ [key]: !ctx.settings[key] }),
  };
}

function docxFormat(command: DocxFormatCommand, title: string): Command {
  return {
    id: `format.${command}`,
    title,
    group: 'format',
    when: (ctx) => docxMenuOf(ctx) !== null,
    run: (_host, ctx) => docxMenuOf(ctx)?.format(command),
  };
}

function docxInsert(id: CommandId, title: string, action: (menu: DocxMenuApi) => void): Command {
  return {
    id,
    title,
    group: 'insert',
    when: (ctx) => docxMenuOf(ctx) !== null,
    run: (_host, ctx) => {
      const menu = docxMenuOf(ctx);
      if (menu) action(menu);
    },
  };
}

export const COMMANDS: readonly Command[] = Object.freeze([
  // Files and tabs
  { id: 'file.newText', title: 'New text document', group: 'file', when: always, run: (host) => host.newDraft('txt') },
  { id: 'file.open', title: 'Open file…', group: 'file', when: always, run: (host) => host.openDialog() },
  { id: 'file.openUrl', title: 'Open URL…', group: 'file', when: always, run: (host) => host.openUrlDialog() },
  { id: 'file.openClipboard', title: 'From clipboard', group: 'file', when: always, run: (host) => host.openFromClipboard() },
  { id: 'file.reopenClosed', title: 'Reopen closed tab', group: 'tabs', when: always, run: (host) => host.reopenClosed() },
  { id: 'tabs.close', title: 'Close tab', group: 'tabs', when: hasActive, run: onActive((host, path) => host.requestClose(path)) },
  { id: 'tabs.next', title: 'Next tab', group: 'tabs', when: (ctx) => ctx.documents.length >= 2, run: stepTo(1) },
  { id: 'tabs.previous', title: 'Previous tab', group: 'tabs', when: (ctx) => ctx.documents.length >= 2, run: stepTo(-1) },
  {
    id: 'tabs.jump',
    title: 'Jump to tab',
    group: 'tabs',
    when: (ctx) => ctx.documents.length > 0,
    run: (host, ctx, n = 1) => {
      const target = tabAt(
        ctx.documents.map((doc) => doc.path),
        n,
      );
      if (target) host.activate(target);
    },
  },
  { id: 'view.sidebar', title: 'Toggle sidebar', group: 'view', when: always, run: () => void window.dispatchEvent(new Event(TOGGLE_SIDEBAR_EVENT)) },

  // Saving and output of the active document
  {
    id: 'file.save',
    title: 'Save',
    group: 'file',
    when: (ctx) => ctx.active?.editable === true,
    run: onActive((host, path, ctx) => {
      if (ctx.active?.editable) host.save(path);
    }),
  },
  {
    id: 'file.saveAs',
    title: 'Save As…',
    group: 'file',
    when: (ctx) => ctx.active?.saveAs === true,
    run: onActive((host, path, ctx) => {
      if (ctx.active?.saveAs) host.saveAs(path);
    }),
  },
  { id: 'docx.pageSetup', title: 'Page setup…', group: 'file', when: (ctx) => docxMenuOf(ctx) !== null, run: (_host, ctx) => docxMenuOf(ctx)?.pageSetup() },
  {
    id: 'file.print',
    title: 'Print',
    group: 'file',
    when: (ctx) => ctx.active?.printable === true,
    run: onActive((host, path, ctx) => {
      if (ctx.active?.printable) host.print(path);
    }),
  },
  {
    id: 'file.reload',
    title: 'Reload',
    group: 'file',
    when: hasActive,
    run: onActive((host, path, ctx) => {
      // A pane that reloads itself (a page in its frame) answers the event instead.
      const event = ctx.active?.events.reload;
      if (event) dispatchPaneEvent(event as PaneEventName);
      else host.reload(path);
    }),
  },
  { id: 'file.copyContents', title: 'Copy document contents', group: 'file', when: textReplaceable, run: onActive((host, path) => host.copyContents(path)) },
  { id: 'file.copyRendered', title: 'Copy rendered Markdown (for sharing)', group: 'file', when: isMarkdown, run: onActive((host, path) => host.copyRenderedMarkdown(path)) },
  { id: 'file.duplicate', title: 'Duplicate as draft', group: 'file', when: textReplaceable, run: onActive((host, path) => host.duplicateAsDraft(path)) },
  { id: 'file.exportHtml', title: 'Export as HTML…', group: 'file', when: isMarkdown, run: onActive((host, path) => host.exportHtml(path)) },
  { id: 'file.exportText', title: 'Export as plain text…', group: 'file', when: isMarkdown, run: onActive((host, path) => host.exportText(path)) },

  // Editing
  { id: 'edit.undo', title: 'Undo', group: 'edit', when: textReplaceable, run: () => void dispatchPaneEvent(PANE_EVENTS.undo) },
  { id: 'edit.redo', title: 'Redo', group: 'edit', when: textReplaceable, run: () => void dispatchPaneEvent(PANE_EVENTS.redo) },
  { id: 'edit.cut', title: 'Cut', group: 'edit', when: textReplaceable, run: () => editCommand('cut') },
  { id: 'edit.copy', title: 'Copy', group: 'edit', when: textReplaceable, run: () => editCommand('copy') },
  { id: 'edit.paste', title: 'Paste', group: 'edit', when: textReplaceable, run: () => editCommand('paste') },
  {
    id: 'edit.selectAll',
    title: 'Select all',
    group: 'edit',
    when: textReplaceable,
    run: (_host, ctx) => {
      // A pane that selects inside its own frame cancels the event.
      const event = ctx.active?.events.selectAll;
      if (event && !dispatchPaneEvent(event as PaneEventName)) return;
      editCommand('selectAll');
    },
  },
  { id: 'edit.find', title: 'Find', group: 'edit', when: (ctx) => ctx.active !== null && ctx.find.canOpen, run: (host) => host.openFind(false) },
  {
    id: 'edit.findNext',
    title: 'Find next',
    group: 'edit',
    when: (ctx) => ctx.find.open || (ctx.active !== null && ctx.find.canOpen),
    run: (host, ctx) => (ctx.find.open ? stepFind(1) : host.openFind(false)),
  },
  {
    id: 'edit.findPrevious',
    title: 'Find previous',
    group: 'edit',
    when: (ctx) => ctx.find.open || (ctx.active !== null && ctx.find.canOpen),
    run: (host, ctx) => (ctx.find.open ? stepFind(-1) : host.openFind(false)),
  },
  { id: 'edit.replace', title: 'Replace', group: 'edit', when: (ctx) => ctx.active !== null && ctx.find.canReplace, run: (host) => host.openFind(true) },

  // View
  {
    id: 'view.resetFontSize',
    title: 'Reset font size',
    group: 'view',
    when: hasActive,
    run: (host) => host.updateSettings({ fontSizePx: 16, sourceFontSizePx: 12 }),
  },
  { id: 'view.distractionFree', title: 'Distraction-free reading', group: 'view', when: always, run: (host) => host.toggleDistractionFree() },
  { id: 'view.palette', title: 'Command palette', group: 'view', when: always, run: (host) => host.togglePalette() },
  { id: 'view.help', title: 'Keyboard shortcuts', group: 'view', when: always, run: (host) => host.openShortcutsHelp() },
  settingSwitch('view.wordWrap', 'Word wrap', 'wordWrap'),
  settingSwitch('view.spellCheck', 'Spell check', 'spellcheck'),
  {
    id: 'view.contrast',
    title: (ctx) => (ctx.settings.contrast === 'high' ? 'Contrast: Normal' : 'Contrast: High'),
    group: 'view',
    when: always,
    run: (host, ctx) => host.updateSettings({ contrast: ctx.settings.contrast === 'high' ? 'normal' : 'high' }),
  },
  viewCommand('view.interactive', 'Interactive', 'interactive', switchesScripts),
  viewCommand('view.safe', 'Safe', 'preview', switchesScripts),
  viewCommand('view.preview', 'Preview', 'preview', switchesSource),
  viewCommand('view.source', 'Source', 'source', switchesSource),
  { id: 'app.settings', title: 'Settings', group: 'app', when: always, run: (host) => host.openSettings() },

  // Inspecting
  { id: 'inspect.devtools', title: 'Open devtools', group: 'inspect', when: always, run: () => void openDevtools() },
  {
    id: 'inspect.f12',
    title: 'Devtools, or source drawer on HTML',
    group: 'inspect',
    when: always,
    run: (_host, ctx) => {
      const event = ctx.active?.events.toggleSource;
      if (event) dispatchPaneEvent(event as PaneEventName);
      else void openDevtools();
    },
  },

  // Word documents
  docxFormat('bold', 'Bold'),
  docxFormat('italic', 'Italic'),
  docxFormat('underline', 'Underline'),
  docxFormat('strikethrough', 'Strikethrough'),
  docxFormat('superscript', 'Superscript'),
  docxFormat('subscript', 'Subscript'),
  docxFormat('clearFormatting', 'Clear formatting'),
  docxInsert('insert.table', 'Table (3 × 3)', (menu) => menu.insertTable(3, 3)),
  docxInsert('insert.image', 'Image…', (menu) => menu.insertImage()),
  docxFormat('insertLink', 'Link…'),
  docxInsert('insert.pageBreak', 'Page break', (menu) => menu.insertPageBreak()),
  docxInsert('insert.toc', 'Table of contents', (menu) => menu.insertTOC()),

  // Quick themes
  ...QUICK_PRESET_IDS.map(
    (themeId): Command => ({
      id: `theme.${themeId}`,
      title: `Theme: ${themePreset(themeId).name}`,
      group: 'view',
      when: always,
      run: (host) => host.updateSettings({ themeId }),
    }),
  ),
] satisfies Command[]);

const BY_ID = new Map<string, Command>(COMMANDS.map((command) => [command.id, command]));

export function commandById(id: CommandId): Command {
  const command = BY_ID.get(id);
  if (!command) throw new Error(`unknown command ${id}`);
  return command;
}

export function commandTitle(command: Command, ctx: CommandContext): string {
  return typeof command.title === 'string' ? command.title : command.title(ctx);
}

/** Runs the command when it applies; answers whether it ran. */
export function runCommand(id: CommandId, host: CommandHost, ctx: CommandContext, arg?: number): boolean {
  const command = commandById(id);
  if (!command.when(ctx)) return false;
  command.run(host, ctx, arg);
  return true;
}
