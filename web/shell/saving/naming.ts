// The names proposed in save dialogs, and which image types can be written back.
import { baseName, isUntitled, sanitizeFileName, titleFromText } from '../bridge';
import type { ImageSaveFormat } from '../workspace/paneProps';
import type { DocumentFormat } from '../workspace/types';

/** Extensions of the text formats a draft can be saved as. */
export type TextExtension = 'txt' | 'md' | 'mdx' | 'html';

/** A text draft saves under its format's own extension; anything else is plain text. */
export function draftExtension(format: DocumentFormat): TextExtension {
  return format === 'md' || format === 'mdx' || format === 'html' ? format : 'txt';
}

/** The name proposed for a draft: its title made safe as a file name, or `untitled.<ext>`. */
export function proposedDraftName(text: string, format: DocumentFormat): string {
  const ext = draftExtension(format);
  // An empty draft's title is the placeholder "Untitled", not a name the user gave.
  const name = text.trim() === '' ? null : sanitizeFileName(titleFromText(text));
  return `${name ?? 'untitled'}.${ext}`;
}

/** The name proposed by Save As: a draft's title, a file's own base name. */
export function proposedSaveAsName(path: string, text: string, format: DocumentFormat): string {
  return isUntitled(path) ? proposedDraftName(text, format) : baseName(path);
}

/** An image type the image pane can encode. */
export type ImageType = ImageSaveFormat;

export function extensionOf(path: string): string {
  const name = baseName(path);
  const dot = name.lastIndexOf('.');
  return dot <= 0 ? '' : name.slice(dot + 1).toLowerCase();
}

/** The image type written for a path, or null when it cannot be saved in place. */
export function writableImageType(path: string): ImageType | null {
  switch (extensionOf(path)) {
    case 'png':
      return 'png';
    case 'jpg':
    case 'jpeg':
      return 'jpeg';
    case 'webp':
      return 'webp';
    default:
      return null;
  }
}

/** `<stem>-edited.<ext>`: the image's own extension when it can be written, else png. */
export function proposedImageCopyName(path: string): string {
  const name = baseName(path);
  const dot = name.lastIndexOf('.');
  const stem = dot <= 0 ? name : name.slice(0, dot);
  const own = extensionOf(path);
  const ext = writableImageType(path) === null ? 'png' : own;
  return `${stem}-edited.${ext}`;
}

export const IMAGE_COPY_TYPES_ERROR = 'Save image copies as .png, .jpg, .jpeg, or .webp.';

/** The base name without a Markdown ending, used for exported copies. */
export function exportStem(path: string): string {
  return baseName(path).replace(/\.(md|mdx|markdown)$/i, '');
}
