// Saving an edited image: the pane encodes it in the type the target takes;
// a type that cannot be written back is saved as a copy.
import {
  bytesToBase64,
  errorMessage,
  logPerf,
  readDocument,
  saveFileDialog,
  savedMessage,
  type ImageSerialise,
  type OpenDocument,
  type PaneHooksContext,
  type SaveOptions,
} from '../../shell/services';
import { IMAGE_COPY_TYPES_ERROR, proposedImageCopyName, writableImageType, type ImageType } from './naming';

type Bytes = Uint8Array | ArrayBuffer;

async function encode({ host }: PaneHooksContext, path: string, type: ImageType): Promise<Bytes | null> {
  const fn = host.saveFunction(path) as ImageSerialise | null;
  if (!fn) return null;
  const out = await fn(type);
  return out ? out.buffer : null;
}

export async function imageSave(doc: OpenDocument, options: SaveOptions, context: PaneHooksContext): Promise<string | null> {
  const type = writableImageType(doc.path);
  if (type === null) return imageSaveAs(doc, context);
  const { host, saver } = context;
  const started = performance.now();
  try {
    const bytes = await encode(context, doc.path, type);
    if (!bytes) return null;
    await saver.writeBytes(doc.path, bytes);
    host.setChanged(doc.path, false);
    // The pane shows the file as written: its edits are in the pixels now, and a later save must not apply them twice.
    host.replaceDocument(doc.path, await readDocument(doc.path));
    logPerf('save:image', started, `${doc.format}:${doc.displayName}`);
    if (!options.silent) host.toast(savedMessage(doc.path), 'success');
    return doc.path;
  } catch (err) {
    return saver.failed(err, started);
  }
}

/** Saves an edited copy under a chosen name, which then takes over the tab. */
export async function imageSaveAs(doc: OpenDocument, context: PaneHooksContext): Promise<string | null> {
  const { host, saver } = context;
  const started = performance.now();
  try {
    const chosen = await saveFileDialog(proposedImageCopyName(doc.path), 'image');
    if (chosen === null) return null;
    const type = writableImageType(chosen);
    if (type === null) {
      host.showError(IMAGE_COPY_TYPES_ERROR);
      return null;
    }
    const bytes = await encode(context, doc.path, type);
    if (!bytes) return null;
    await saver.writeBytes(chosen, bytes);
    logPerf('save:image', started, `${doc.format}:${doc.displayName}`);
    return await saver.adoptCopy(doc, chosen);
  } catch (err) {
    host.showError(errorMessage(err));
    return null;
  }
}

/** The pane encodes the image, so it waits until it is the active one; a copy is never made unasked. */
export async function imageAutosave(doc: OpenDocument, context: PaneHooksContext): Promise<void> {
  if (context.host.activePath() !== doc.path || writableImageType(doc.path) === null) return;
  await context.saver.onSave(doc, { silent: true });
}

export async function packImage(doc: OpenDocument, context: PaneHooksContext): Promise<Record<string, unknown> | null> {
  const fn = context.host.saveFunction(doc.path) as ImageSerialise | null;
  const out = await fn?.(writableImageType(doc.path) ?? 'png');
  if (!out) return null;
  const bytes = out.buffer instanceof Uint8Array ? out.buffer : new Uint8Array(out.buffer);
  if (bytes.length === 0) return null;
  return { binary: { base64: bytesToBase64(bytes), mime: out.mime } };
}

export function unpackImage(entry: Record<string, unknown>): { content: string; changed: boolean } | null {
  const binary = entry.binary as { base64?: unknown; mime?: unknown } | undefined;
  if (!binary || typeof binary.base64 !== 'string' || typeof binary.mime !== 'string') return null;
  return { content: `data:${binary.mime};base64,${binary.base64}`, changed: true };
}
