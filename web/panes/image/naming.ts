// Which image types can be written back, and the name proposed for an edited copy.
import { baseName, type ImageSaveFormat } from '../../shell/services';

export type ImageType = ImageSaveFormat;

export const IMAGE_COPY_TYPES_ERROR = 'Save image copies as .png, .jpg, .jpeg, or .webp.';

function extensionOf(path: string): string {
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
  const ext = writableImageType(path) === null ? 'png' : extensionOf(path);
  return `${stem}-edited.${ext}`;
}
