// Saving a Word document: its pane serialises it to bytes, which are written
// in place; a draft goes to a chosen file first. A document without changes
// is not written at all. A write in place that would
// lose parts of the file asks first (see guard.ts); autosave never asks, it
// leaves such a document to an explicit save.
import {
  baseName,
  bytesToBase64,
  errorMessage,
  isUntitled,
  saveFileDialog,
  writeDocumentBase64,
  type DocxSerialise,
  type OpenDocument,
  type PaneHooksContext,
} from '../../shell/services';
import { DOCX_MIME } from './blank';
import { askAboutLosses, unacceptedLosses } from './guard';

async function serialise({ host }: PaneHooksContext, path: string): Promise<Uint8Array | null> {
  const fn = host.saveFunction(path) as DocxSerialise | null;
  return fn ? await fn() : null;
}

/**
 * Writes a Word document's bytes in place; a draft goes to Save As, and so does
 * a write the user chose not to make over a file it would damage. Answers
 * the path written, or null.
 */
export async function writeDocx(path: string, bytes: Uint8Array, context: PaneHooksContext, { quiet = false } = {}): Promise<string | null> {
  const { host, saver } = context;
  const saveAs = async () => {
    const doc = host.getDocument(path);
    return doc ? docxSaveAs(doc, context, bytes) : null;
  };
  if (isUntitled(path)) return saveAs();
  // A document nobody edited is left as it is on disk.
  const doc = host.getDocument(path);
  if (doc && !host.isDirty(doc)) return path;
  const losses = await unacceptedLosses(path, bytes);
  if (losses.length > 0) {
    if (quiet) return null;
    const answer = await askAboutLosses(path, losses, context);
    if (answer === 'cancel') return null;
    if (answer === 'save-as') return saveAs();
  }
  try {
    await saver.writeBytes(path, bytes);
    host.setChanged(path, false);
    return path;
  } catch (err) {
    host.showError(errorMessage(err));
    return null;
  }
}

export async function docxSave(doc: OpenDocument, _options: unknown, context: PaneHooksContext): Promise<string | null> {
  if (isUntitled(doc.path)) return docxSaveAs(doc, context);
  let bytes: Uint8Array | null;
  try {
    bytes = await serialise(context, doc.path);
  } catch (err) {
    context.host.showError(errorMessage(err));
    return null;
  }
  if (!bytes) return null;
  return writeDocx(doc.path, bytes, context);
}

/** Writes the document (the given bytes, else the pane's) to a chosen file, which takes over the tab. */
export async function docxSaveAs(doc: OpenDocument, context: PaneHooksContext, given?: Uint8Array): Promise<string | null> {
  try {
    const bytes = given ?? (await serialise(context, doc.path));
    if (!bytes) return null;
    const name = isUntitled(doc.path) ? 'untitled.docx' : baseName(doc.path);
    const chosen = await saveFileDialog(name, 'docx');
    if (chosen === null) return null;
    await writeDocumentBase64(chosen, bytes);
    return await context.saver.adoptCopy(doc, chosen);
  } catch (err) {
    context.host.showError(errorMessage(err));
    return null;
  }
}

/** The pane serialises the document, so it is written only while it is the active one. */
export async function docxAutosave(doc: OpenDocument, context: PaneHooksContext): Promise<void> {
  if (context.host.activePath() !== doc.path) return;
  const bytes = await serialise(context, doc.path).catch(() => null);
  if (bytes) await writeDocx(doc.path, bytes, context, { quiet: true });
}

export async function packDocx(doc: OpenDocument, context: PaneHooksContext): Promise<Record<string, unknown> | null> {
  const bytes = await serialise(context, doc.path);
  if (!bytes || bytes.length === 0) return null;
  return { binary: { base64: bytesToBase64(bytes), mime: DOCX_MIME } };
}

export function unpackDocx(entry: Record<string, unknown>): { content: string; changed: boolean } | null {
  const binary = entry.binary as { base64?: unknown } | undefined;
  if (!binary || typeof binary.base64 !== 'string') return null;
  return { content: binary.base64, changed: true };
}
