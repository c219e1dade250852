// The pages of a multi-page HTML document: pages linked from the entry file are
// loaded next to it as buffers, edited, saved one by one or together, watched
// for changes on disk, and asked about before the tab closes.
import {
  baseName,
  errorMessage,
  fileFingerprint,
  readDocument,
  writeDocument,
  type Fingerprint,
  type HtmlPageBuffer,
  type OpenDocument,
  type PaneHooksContext,
} from '../../shell/services';

export type PagesDialogMode = 'close' | 'save';
export type PagesChoice = 'cancel' | 'discard-all' | 'save-current' | 'save-all';

/** What the workspace keeps for an HTML entry document. */
export interface HtmlSlice {
  /** Loaded pages by path; the entry itself is never one of them. */
  pages: Readonly<Record<string, HtmlPageBuffer>>;
  /** The page the pane shows; the entry when none. */
  activePage?: string;
  /** Counts replacements of buffers from outside the pane, so that the pane applies them again. */
  apply: number;
  /** The preview's scroll offset, kept for the life of the tab. */
  previewScrollY?: number;
  /** The pages dialog waiting for an answer. */
  prompt?: PagesDialogMode;
}

const EMPTY: HtmlSlice = { pages: {}, apply: 0 };

export function sliceOf(value: unknown): HtmlSlice {
  return (value as HtmlSlice | undefined) ?? EMPTY;
}

function change({ host }: PaneHooksContext, entry: string, fn: (slice: HtmlSlice) => HtmlSlice): void {
  host.setSlice(entry, (value) => fn(sliceOf(value)));
}

const bump = (slice: HtmlSlice): HtmlSlice => ({ ...slice, apply: slice.apply + 1 });

function setPage(context: PaneHooksContext, entry: string, page: string, buffer: HtmlPageBuffer, reapply = false): void {
  change(context, entry, (slice) => {
    const next = { ...slice, pages: { ...slice.pages, [page]: buffer } };
    return reapply ? bump(next) : next;
  });
}

const bufferOf = (context: PaneHooksContext, entry: string, page: string): HtmlPageBuffer | undefined =>
  sliceOf(context.host.slice(entry)).pages[page];

const bufferFrom = (read: { content: string; encoding?: string; fingerprint?: Fingerprint }): HtmlPageBuffer => ({
  original: read.content,
  edited: read.content,
  encoding: read.encoding,
  fingerprint: read.fingerprint,
});

// ---------------------------------------------------------------------------
// Pure rules

/** The entry first when its text is edited, then every page whose buffer was edited. */
export function dirtyHtmlPages(entry: string, entryEdited: boolean, buffers: Readonly<Record<string, HtmlPageBuffer>> | undefined): string[] {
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

/** Whether the entry's text or any of its pages is edited. */
export function htmlDirty(edit: string | undefined, content: string, slice: unknown): boolean {
  if (edit !== undefined && edit !== content) return true;
  return Object.values(sliceOf(slice).pages).some((page) => page.edited !== page.original);
}

// ---------------------------------------------------------------------------
// Operations

/** Entry first when its text is edited, then every edited page. */
export function dirtyPagePaths(entry: string, { host }: PaneHooksContext): string[] {
  const doc = host.getDocument(entry);
  const edit = host.getEdit(entry);
  return dirtyHtmlPages(entry, doc !== undefined && edit !== undefined && edit !== doc.content, sliceOf(host.slice(entry)).pages);
}

/** Loads a linked page next to the entry, unless it is the entry or already loaded. */
export async function ensurePage(entry: string, page: string, context: PaneHooksContext): Promise<void> {
  if (page === entry || bufferOf(context, entry, page)) return;
  try {
    const read = await readDocument(page);
    if (!context.host.getDocument(entry) || bufferOf(context, entry, page)) return;
    setPage(context, entry, page, bufferFrom(read));
  } catch (err) {
    context.host.showError(errorMessage(err));
  }
}

/** Text typed in a page: the entry's is its live edit, another page's goes into its buffer. */
export function pageChange(entry: string, page: string, text: string, context: PaneHooksContext): void {
  const { host, saver } = context;
  if (page === entry) {
    saver.onTxtChange(entry, host.getDocument(entry)?.content ?? '', text);
    return;
  }
  const buffer = bufferOf(context, entry, page);
  if (buffer) setPage(context, entry, page, { ...buffer, edited: text });
  saver.scheduleAutosave(entry);
}

export function setActivePage(entry: string, page: string, context: PaneHooksContext): void {
  if (sliceOf(context.host.slice(entry)).activePage === page) return;
  change(context, entry, (slice) => ({ ...slice, activePage: page }));
}

export function setPreviewScroll(entry: string, y: number, context: PaneHooksContext): void {
  change(context, entry, (slice) => ({ ...slice, previewScrollY: y }));
}

/** Drops the unsaved text of one page: the entry's edit, or a buffer back to what was read. */
export function discardPage(entry: string, page: string, context: PaneHooksContext): void {
  if (page === entry) context.host.setEdit(entry, undefined);
  const buffer = page === entry ? undefined : bufferOf(context, entry, page);
  change(context, entry, (slice) => bump(buffer ? { ...slice, pages: { ...slice.pages, [page]: { ...buffer, edited: buffer.original } } } : slice));
}

const sameFingerprint = (a: Fingerprint, b: Fingerprint) => a.mtimeMs === b.mtimeMs && a.size === b.size;

/**
 * Writes one page in place; answers whether it was written. A page whose file changed on disk
 * since it was read is not overwritten: the conflict dialog asks about it instead.
 */
export async function savePage(entry: string, page: string, opts: { silent?: boolean }, context: PaneHooksContext): Promise<boolean> {
  const { host, saver } = context;
  if (page === entry) {
    const doc = host.getDocument(entry);
    const saved = doc ? (await saver.onSave(doc, opts)) !== null : false;
    change(context, entry, bump);
    return saved;
  }
  const buffer = bufferOf(context, entry, page);
  if (!buffer) return false;
  if (buffer.edited === buffer.original) return true;
  try {
    const onDisk = await fileFingerprint(page);
    if (buffer.fingerprint && onDisk && !sameFingerprint(buffer.fingerprint, onDisk)) {
      host.setConflict({ path: page, holder: entry });
      return false;
    }
    const encoding = await writeDocument(page, buffer.edited, buffer.encoding);
    host.markSelfSaved(page);
    const fingerprint = (await fileFingerprint(page)) ?? buffer.fingerprint;
    const current = bufferOf(context, entry, page);
    if (current) setPage(context, entry, page, { ...current, original: buffer.edited, encoding, ...(fingerprint ? { fingerprint } : {}) }, true);
    if (!opts.silent) host.toast(`Saved ${baseName(page)}`, 'success');
    return true;
  } catch (err) {
    host.showError(errorMessage(err));
    return false;
  }
}

export function saveAll(entry: string, opts: { silent?: boolean }, context: PaneHooksContext): Promise<boolean> {
  return saveAllPages(dirtyPagePaths(entry, context), (page) => savePage(entry, page, opts, context));
}

/** Ctrl+S: nothing unsaved, the one unsaved page, or the pages dialog. */
export async function saveShortcut(doc: OpenDocument, context: PaneHooksContext): Promise<void> {
  const plan = htmlSaveShortcutPlan(dirtyPagePaths(doc.path, context));
  if (plan === null) return;
  if ('save' in plan) await savePage(doc.path, plan.save, {}, context);
  else change(context, doc.path, (slice) => ({ ...slice, prompt: 'save' }));
}

/** Closing an edited HTML document asks about its pages. */
export function askBeforeClose(doc: OpenDocument, context: PaneHooksContext): boolean {
  change(context, doc.path, (slice) => ({ ...slice, prompt: 'close' }));
  return true;
}

/** Carries out the answer of the pages dialog. */
export async function answerPages(entry: string, choice: PagesChoice, context: PaneHooksContext): Promise<void> {
  const { host, saver } = context;
  const mode = sliceOf(host.slice(entry)).prompt;
  change(context, entry, ({ prompt: _prompt, ...slice }) => slice);
  if (mode === undefined || choice === 'cancel') return;
  let done = false;
  switch (choice) {
    case 'save-current':
      done = await savePage(entry, sliceOf(host.slice(entry)).activePage ?? entry, {}, context);
      break;
    case 'save-all':
      done = await saveAll(entry, {}, context);
      break;
    case 'discard-all':
      host.setEdit(entry, undefined);
      saver.drafts.forget(entry);
      change(context, entry, (slice) =>
        bump({
          ...slice,
          pages: Object.fromEntries(Object.entries(slice.pages).map(([page, buffer]) => [page, { ...buffer, edited: buffer.original }])),
        }),
      );
      done = true;
      break;
  }
  if (done && mode === 'close') host.close(entry);
}

// ---------------------------------------------------------------------------
// Changes on disk

/** Reads a page again into its buffer, which the pane then applies. */
export async function rereadPage(entry: string, page: string, context: PaneHooksContext, reportFailure: boolean): Promise<void> {
  try {
    const read = await readDocument(page);
    setPage(context, entry, page, bufferFrom(read), true);
  } catch (err) {
    if (reportFailure) context.host.showError(errorMessage(err));
  }
}

/** A file changed on disk: a loaded page of this entry is read again, or asked about when edited. */
export async function pageChangedOnDisk(doc: OpenDocument, page: string, context: PaneHooksContext): Promise<boolean> {
  const buffer = bufferOf(context, doc.path, page);
  if (!buffer) return false;
  if (buffer.edited !== buffer.original) context.host.setConflict({ path: page, holder: doc.path });
  else await rereadPage(doc.path, page, context, false);
  return true;
}

// ---------------------------------------------------------------------------
// Setup recovery

export async function packPages(doc: OpenDocument, { host }: PaneHooksContext): Promise<Record<string, unknown>> {
  const packed: Record<string, unknown> = { editedText: host.getEdit(doc.path) ?? doc.content };
  const pages = sliceOf(host.slice(doc.path)).pages;
  if (Object.keys(pages).length > 0) packed.htmlPages = { ...pages };
  return packed;
}

export function unpackPages(entry: Record<string, unknown>, content: string): { content: string; slice?: HtmlSlice } {
  const pages = entry.htmlPages;
  if (typeof pages !== 'object' || pages === null || Array.isArray(pages)) return { content };
  return { content, slice: { pages: pages as Record<string, HtmlPageBuffer>, apply: 1 } };
}
