// "Export as HTML…", "Export as plain text…" and "Copy rendered Markdown (for sharing)" of an open
// document: its live text through the conversions its pane lends (loaded on first use).
import { errorMessage } from '../bridge';
import { copyRendered, exportFailedMessage, exportMarkdown, type ExportKind } from '../saving';
import type { Core } from './core';
import type { MarkdownOutput } from './descriptor';
import { paneFor } from './registry';

export function createMarkdownOutput(core: Core, liveText: (path: string) => string | null) {
  /** The document's text and its pane's conversions; null (said in a toast) when they cannot load. */
  async function prepare(path: string): Promise<{ text: string; output: MarkdownOutput } | null> {
    const record = core.doc(path);
    const load = record ? paneFor(record.format).markdownOutput : undefined;
    const text = liveText(path);
    if (!load || text === null) return null;
    try {
      return { text, output: await load() };
    } catch (err) {
      core.toast(exportFailedMessage(errorMessage(err)), 'error');
      return null;
    }
  }

  async function exportMarkdownAs(kind: ExportKind, path: string): Promise<string | null> {
    const ready = await prepare(path);
    if (!ready) return null;
    const { output } = ready;
    return exportMarkdown(kind, path, ready.text, { toHtml: output.markdownToHtml, toPlainText: output.markdownToPlainText }, core.toast);
  }

  async function copyRenderedMarkdown(path: string): Promise<boolean> {
    const ready = await prepare(path);
    if (!ready) return false;
    const { text, output } = ready;
    return copyRendered(output.markdownToHtmlFragment(text), output.markdownToPlainText(text), core.toast);
  }

  return { exportMarkdownAs, copyRenderedMarkdown };
}
