// Markdown output: exported HTML and plain-text copies, and the rendered
// document on the clipboard. The conversions themselves come from the export
// module and are passed in, so this file stays free of the Markdown toolchain.
import { writeClipboardText } from '../clipboard';
import { baseName, errorMessage, saveFileDialog, writeDocument } from '../bridge';
import type { ToastKind } from './host';
import { exportStem } from './naming';
import { COPY_FAILED } from './newDrafts';

export type ExportKind = 'html' | 'txt';

export const RENDERED_COPIED = 'Rendered Markdown copied';
export const exportedMessage = (path: string): string => `Exported ${baseName(path)}`;
export const exportFailedMessage = (message: string): string => `Export failed: ${message}`;

export interface MarkdownConverters {
  toHtml(text: string, title: string): string | Promise<string>;
  toPlainText(text: string): string | Promise<string>;
}

type Toast = (text: string, kind?: ToastKind) => void;

/** "Export as HTML…" and "Export as plain text…" of a Markdown document; answers the written path. */
export async function exportMarkdown(kind: ExportKind, path: string, text: string, convert: MarkdownConverters, toast: Toast): Promise<string | null> {
  const name = exportStem(path);
  try {
    const output = kind === 'html' ? await convert.toHtml(text, name) : await convert.toPlainText(text);
    const chosen = await saveFileDialog(`${name}.${kind}`, kind);
    if (chosen === null) return null;
    await writeDocument(chosen, output);
    toast(exportedMessage(chosen), 'success');
    return chosen;
  } catch (err) {
    toast(exportFailedMessage(errorMessage(err)), 'error');
    return null;
  }
}

/** Puts the rendered HTML and the plain text on the clipboard together, or the text alone where rich copies are not supported. */
export async function copyRendered(html: string, plain: string, toast: Toast): Promise<boolean> {
  try {
    if (!(await writeBoth(html, plain))) await writeClipboardText(plain);
    toast(RENDERED_COPIED, 'success');
    return true;
  } catch {
    toast(COPY_FAILED, 'error');
    return false;
  }
}

/** Both flavours in one clipboard item; false where the clipboard takes no rich items or refuses them. */
async function writeBoth(html: string, plain: string): Promise<boolean> {
  if (typeof ClipboardItem === 'undefined' || typeof navigator.clipboard?.write !== 'function') return false;
  try {
    await navigator.clipboard.write([
      new ClipboardItem({
        'text/html': new Blob([html], { type: 'text/html' }),
        'text/plain': new Blob([plain], { type: 'text/plain' }),
      }),
    ]);
    return true;
  } catch {
    return false;
  }
}
