// Saving the pages of a multi-page HTML document: which pages are unsaved,
// what the save shortcut does with them, and the pages dialog's texts.
import { baseName } from '../bridge';
import type { HtmlPageBuffer } from '../workspace/types';

export type PagesDialogMode = 'close' | 'save';

/** The entry first when its text is edited, then every page whose buffer was edited. */
export function dirtyHtmlPages(
  entry: string,
  entryEdited: boolean,
  buffers: Readonly<Record<string, HtmlPageBuffer>> | undefined,
): string[] {
  const pages = entryEdited ? [entry] : [];
  for (const [page, buffer] of Object.entries(buffers ?? {})) {
    if (page !== entry && buffer.edited !== buffer.original) pages.push(page);
  }
  return pages;
}

/** The save shortcut on an HTML document: nothing, the one unsaved page, or the pages dialog. */
export function htmlSaveShortcutPlan(dirty: readonly string[]): { save: string } | { dialog: true } | null {
  if (dirty.length === 0) return null;
  if (dirty.length === 1) return { save: dirty[0]! };
  return { dialog: true };
}

/** Saves the pages in order and stops at the first that is not written. */
export async function saveAllPages(pages: readonly string[], savePage: (page: string) => Promise<boolean>): Promise<boolean> {
  for (const page of pages) if (!(await savePage(page))) return false;
  return true;
}

export function pagesDialogTitle(mode: PagesDialogMode): string {
  return mode === 'close' ? 'Save changes before closing?' : 'Unsaved pages';
}

export function pagesDialogMessage(entry: string, count: number, mode: PagesDialogMode): string {
  const noun = count === 1 ? 'page' : 'pages';
  const tail = mode === 'close' ? ' — choose what to save before closing this tab.' : '.';
  return `“${baseName(entry)}” has ${count} unsaved ${noun}${tail}`;
}

export const pageListLabel = (page: string): string => `${baseName(page)} *`;
export const saveCurrentTooltip = (page: string): string => `Save ${baseName(page)}`;
