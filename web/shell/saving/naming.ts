// The names proposed in save dialogs.
import { baseName, isUntitled, sanitizeFileName, titleFromText } from '../bridge';
import { traitsOf } from '../formats';
import type { DocumentFormat } from '../workspace/types';

/** Extensions of the text formats a draft can be saved as. */
export type TextExtension = 'txt' | 'md' | 'mdx' | 'html';

/** A text draft saves under its format's own extension; anything else is plain text. */
export function draftExtension(format: DocumentFormat): TextExtension {
  return traitsOf(format).draftExtension;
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

/** The base name without a Markdown ending, used for exported copies. */
export function exportStem(path: string): string {
  return baseName(path).replace(/\.(md|mdx|markdown)$/i, '');
}
