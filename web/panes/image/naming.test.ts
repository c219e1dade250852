import { describe, expect, it } from 'vitest';
import { proposedImageCopyName, writableImageType } from './naming';

describe('image names', () => {
  it.each([
    ['/p/photo.png', 'png', 'photo-edited.png'],
    ['/p/photo.JPG', 'jpeg', 'photo-edited.jpg'],
    ['/p/photo.jpeg', 'jpeg', 'photo-edited.jpeg'],
    ['/p/photo.webp', 'webp', 'photo-edited.webp'],
    ['/p/icon.gif', null, 'icon-edited.png'],
    ['/p/vector.min.svg', null, 'vector.min-edited.png'],
  ] as const)('image %s writes as %s and copies as %s', (path, type, copy) => {
    expect(writableImageType(path)).toBe(type);
    expect(proposedImageCopyName(path)).toBe(copy);
  });
});
