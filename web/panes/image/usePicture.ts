// The picture on screen and the one on its way. A new source is decoded off
// screen while the old picture stays in view; once it is decoded (or fails)
// the pane takes it in one step, so that its size, the reset edits and the
// fitted view arrive together. The decoded element itself goes on screen, so
// the bytes are fetched and decoded once.
import { useLayoutEffect, useRef, useState } from 'react';
import type { ReadDocument } from '../../shell/services';
import type { Size } from './geometry';

export interface Picture {
  source: string;
  /** The decoded element, or null when the source could not be decoded. */
  element: HTMLImageElement | null;
  size: Size | null;
}

/** What the pane shows: the byte stream of the file, else the data a restored document carries. */
export function displaySourceOf(doc: Pick<ReadDocument, 'assetUrl' | 'content'>): string | null {
  return doc.assetUrl ?? (doc.content || null);
}

/** Makes the element that shows a picture: never dragged out, found by printing. */
function pictureElement(source: string): HTMLImageElement {
  const image = new Image();
  image.decoding = 'async';
  image.draggable = false;
  image.alt = '';
  image.setAttribute('data-tl-image-printable', '');
  image.src = source;
  return image;
}

/** Lets go of a picture's pixels: WebKit keeps a decoded image while an element still points at it. */
export function releasePicture(picture: Picture | null | undefined): void {
  const image = picture?.element;
  if (!image) return;
  image.remove();
  image.removeAttribute('src');
}

/** Fetches and decodes `source` off screen; a picture that cannot be decoded has no element. */
export async function decodePicture(source: string): Promise<Picture> {
  const image = pictureElement(source);
  try {
    await image.decode();
  } catch {
    image.removeAttribute('src');
    return { source, element: null, size: null };
  }
  return { source, element: image, size: { width: Math.max(1, image.naturalWidth), height: Math.max(1, image.naturalHeight) } };
}

/** A picture decoded elsewhere for a source: ready, on its way, or none. */
export type Obtained = Picture | Promise<Picture> | null;

/**
 * Decodes `source` and calls `onReplace` with the new picture once it is ready; the picture shown
 * is answered. `onReplace` runs before the new picture shows, in the same update. `obtain` may hand
 * over a picture decoded ahead for the new source, or one still decoding.
 */
export function usePicture(source: string | null, onReplace: (picture: Picture) => void, obtain?: (source: string) => Obtained): Picture | null {
  const [picture, setPicture] = useState<Picture | null>(null);
  const latest = useRef({ onReplace, obtain });
  latest.current = { onReplace, obtain };
  const shown = useRef<Picture | null>(null);

  // Started as the pane commits, not after it paints: the fetch and decode are most of the wait.
  useLayoutEffect(() => {
    if (source === null) return;
    let current = true;
    const settle = (next: Picture) => {
      // A source that changed again before this one was ready: this one is dropped unseen.
      if (!current) {
        releasePicture(next);
        return;
      }
      current = false;
      latest.current.onReplace(next);
      releasePicture(shown.current);
      shown.current = next;
      setPicture(next);
    };
    const early = latest.current.obtain?.(source) ?? null;
    if (early instanceof Promise) void early.then(settle);
    else if (early) settle(early);
    else void decodePicture(source).then(settle);
    return () => {
      current = false;
    };
  }, [source]);

  return source === null ? null : picture;
}
