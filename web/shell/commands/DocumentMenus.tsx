// The document menus at the left of the title bar: File, Edit and View for
// text-like documents, File, Format and Insert for Word documents.
import {
  commandById,
  commandTitle,
  runCommand,
  type CommandContext,
  type CommandHost,
  type CommandId,
} from './commands';
import { Dropdown, MenuItem } from './Dropdown';
import { commandKeys } from './keys';
import { isMacPlatform, shortcutLabel } from './platform';

export interface MenuEntry {
  command: CommandId;
  title: string;
  /** The key combination, as the platform writes it. */
  hint?: string;
  /** Set for toggles and view choices. */
  checked?: boolean;
}

export interface MenuSpec {
  label: string;
  /** "File (Alt+F)", as the platform writes it. */
  title: string;
  accelerator: string;
  panelWidth: number;
  items: MenuEntry[];
}

interface MenuShape {
  label: string;
  accelerator: string;
  panelWidth: number;
  commands: CommandId[];
}

const TEXT_MENUS: readonly MenuShape[] = [
  // The Markdown exports show for Markdown and MDX documents only.
  { label: 'File', accelerator: 'F', panelWidth: 176, commands: ['file.save', 'file.saveAs', 'file.exportHtml', 'file.exportText', 'file.copyRendered', 'file.print'] },
  {
    label: 'Edit',
    accelerator: 'E',
    panelWidth: 140,
    commands: ['edit.undo', 'edit.redo', 'edit.cut', 'edit.copy', 'edit.paste', 'edit.selectAll'],
  },
  {
    label: 'View',
    accelerator: 'V',
    panelWidth: 150,
    commands: ['view.interactive', 'view.safe', 'view.preview', 'view.source', 'view.spellCheck', 'view.wordWrap'],
  },
];

const DOCX_MENUS: readonly MenuShape[] = [
  { label: 'File', accelerator: 'F', panelWidth: 176, commands: ['file.save', 'file.saveAs', 'docx.pageSetup', 'file.print'] },
  {
    label: 'Format',
    accelerator: 'O',
    panelWidth: 158,
    commands: [
      'format.bold',
      'format.italic',
      'format.underline',
      'format.strikethrough',
      'format.superscript',
      'format.subscript',
      'format.clearFormatting',
    ],
  },
  {
    label: 'Insert',
    accelerator: 'N',
    panelWidth: 170,
    commands: ['insert.table', 'insert.image', 'format.insertLink', 'insert.pageBreak', 'insert.toc'],
  },
];

/** Settings toggles of the View menu: only for documents edited as text. */
const TEXT_ONLY: ReadonlySet<CommandId> = new Set(['view.spellCheck', 'view.wordWrap']);

/** The menus for the active document, each with the items that apply to it; none where its pane has none (URL tabs). */
export function documentMenus(ctx: CommandContext, mac: boolean): MenuSpec[] {
  const active = ctx.active;
  if (!active || !active.menus) return [];
  // A Word document's pane lends its own operations once it has registered them.
  const shapes = ctx.docxMenu ? DOCX_MENUS : TEXT_MENUS;
  return shapes.flatMap((shape) => {
    const items = shape.commands.flatMap((id): MenuEntry[] => {
      const command = commandById(id);
      if (!command.when(ctx) || (TEXT_ONLY.has(id) && !active.textReplaceable)) return [];
      const entry: MenuEntry = { command: id, title: commandTitle(command, ctx) };
      const keys = commandKeys(id);
      if (keys && shape.label !== 'View') entry.hint = shortcutLabel(keys, mac);
      if (command.checked) entry.checked = command.checked(ctx);
      return [entry];
    });
    if (items.length === 0) return [];
    const title = shortcutLabel(`${shape.label} (Alt+${shape.accelerator})`, mac);
    return [{ label: shape.label, title, accelerator: shape.accelerator, panelWidth: shape.panelWidth, items }];
  });
}

export interface DocumentMenusProps {
  host: CommandHost;
  context: CommandContext;
  /** Defaults to the platform the app runs on. */
  mac?: boolean;
}

export function DocumentMenus({ host, context, mac = isMacPlatform() }: DocumentMenusProps) {
  const menus = documentMenus(context, mac);
  if (menus.length === 0) return null;
  return (
    <div role="group" aria-label="Document menus" data-tl-document-menus="" className="flex items-center gap-0.5 text-chrome-paper">
      {menus.map((menu) => (
        <Dropdown
          key={menu.label}
          label={menu.label}
          title={menu.title}
          accelerator={menu.accelerator}
          panelWidth={menu.panelWidth}
          variant="menu"
        >
          {(close) =>
            menu.items.map((item) => (
              <MenuItem
                key={item.command}
                hint={item.hint}
                active={item.checked}
                onRun={() => {
                  runCommand(item.command, host, context);
                  close();
                }}
              >
                {item.title}
              </MenuItem>
            ))
          }
        </Dropdown>
      ))}
    </div>
  );
}
