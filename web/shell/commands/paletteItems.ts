// The rows of the command palette: open tabs, recent files, then commands.
import { documentStem } from '../bridge';
import { commandById, commandTitle, type CommandContext, type CommandHost, type CommandId } from './commands';
import { QUICK_PRESET_IDS } from '../theme/presets';
import { commandKeys } from './keys';
import { shortcutLabel } from './platform';

export interface PaletteItem {
  id: string;
  label: string;
  hint?: string;
  run(): void;
}

/** The hint a palette row shows: the command's keys, a word, or nothing. */
type PaletteHint = 'keys' | { word: string } | null;

/** Commands offered in the palette, in order, with the hint each shows. */
const PALETTE_COMMANDS: ReadonlyArray<readonly [CommandId, PaletteHint]> = [
  ['file.newText', 'keys'],
  ['file.open', 'keys'],
  ['file.openUrl', { word: 'web' }],
  ['file.reopenClosed', 'keys'],
  ['app.settings', null],
  ['view.help', { word: '?' }],
  ['view.contrast', { word: 'typography' }],
  ['view.wordWrap', { word: 'editor' }],
  ...QUICK_PRESET_IDS.map((id) => [`theme.${id}` as CommandId, { word: 'theme' }] as const),
];

/** Commands on the active document; each shows only when it applies to it. */
const DOCUMENT_COMMANDS: ReadonlyArray<readonly [CommandId, PaletteHint]> = [
  ['file.copyContents', { word: 'clipboard' }],
  ['file.copyRendered', { word: 'clipboard' }],
  ['file.duplicate', { word: 'new copy' }],
  ['file.exportHtml', { word: 'markdown' }],
  ['file.exportText', { word: 'markdown' }],
  ['file.save', 'keys'],
  ['file.saveAs', 'keys'],
  ['file.print', 'keys'],
  ['view.interactive', null],
  ['view.safe', null],
  ['view.preview', null],
  ['view.source', null],
];

/** Palette texts that differ from the menus' (there the items sit under "View" already). */
const PALETTE_TITLES: Partial<Record<CommandId, string>> = {
  'view.interactive': 'View: Interactive',
  'view.safe': 'View: Safe',
  'view.preview': 'View: Preview',
  'view.source': 'View: Source',
};

function label(id: CommandId, ctx: CommandContext): string {
  if (id === 'view.wordWrap') return ctx.settings.wordWrap ? 'Word wrap: Off' : 'Word wrap: On';
  return PALETTE_TITLES[id] ?? commandTitle(commandById(id), ctx);
}

export function paletteItems(ctx: CommandContext, host: CommandHost, mac: boolean): PaletteItem[] {
  const items: PaletteItem[] = [];
  for (const doc of ctx.documents) {
    items.push({ id: `tab:${doc.path}`, label: doc.title, hint: 'open tab', run: () => host.activate(doc.path) });
  }
  for (const entry of ctx.recent) {
    items.push({ id: `recent:${entry.token}`, label: documentStem(entry.displayName), hint: 'recent', run: () => host.openRecent(entry) });
  }
  const add = ([id, hint]: (typeof PALETTE_COMMANDS)[number]) => {
    const command = commandById(id);
    if (!command.when(ctx)) return;
    const item: PaletteItem = { id: `command:${id}`, label: label(id, ctx), run: () => command.run(host, ctx) };
    const keys = hint === 'keys' ? commandKeys(id) : undefined;
    if (keys) item.hint = shortcutLabel(keys, mac);
    else if (hint && hint !== 'keys') item.hint = hint.word;
    items.push(item);
  };
  PALETTE_COMMANDS.forEach(add);
  if (ctx.active) DOCUMENT_COMMANDS.forEach(add);
  return items;
}
