// The next picture of the folder, decoded ahead while the user looks at this
// one: stepping then shows it at once. One picture is held, in the direction
// the user last stepped; it is let go when another one is wanted, when the
// pane goes to the background or when it goes.
import { useCallback, useEffect, useRef } from 'react';
import { readDocument, type Fingerprint } from '../../shell/services';
import { decodePicture, releasePicture, type Obtained, type Picture } from './usePicture';

interface Held {
  path: string;
  /** The file as it was read for the picture; known before the picture is decoded. */
  fingerprint: Fingerprint | undefined;
  picture: Promise<Picture>;
  /** Handed over to the pane, which releases it from then on. */
  taken: boolean;
}

/** How long after the target is known the next picture starts decoding, so that the shown one paints first. */
export const PREFETCH_DELAY_MS = 150;

const NO_PICTURE: Picture = Object.freeze({ source: '', element: null, size: null });

const sameFingerprint = (a: Fingerprint | undefined, b: Fingerprint | undefined) => !!a && !!b && a.mtimeMs === b.mtimeMs && a.size === b.size;

export interface Prefetch {
  /** The picture of `path`, decoded or still decoding, when it is held and the file is as it was read; it is handed over. */
  take(path: string, fingerprint: Fingerprint | undefined): Obtained;
}

/** Decodes `target` ahead while `enabled`, holding one picture at a time. */
export function usePrefetch(target: string | null, enabled: boolean): Prefetch {
  const held = useRef<Held | null>(null);

  const drop = useCallback(() => {
    const gone = held.current;
    held.current = null;
    if (gone && !gone.taken) void gone.picture.then(releasePicture);
  }, []);

  useEffect(() => {
    // A pane in the background holds no picture it is not showing.
    if (!enabled) {
      drop();
      return;
    }
    if (target === null || held.current?.path === target) return;
    const timer = setTimeout(() => {
      drop();
      const entry: Held = { path: target, fingerprint: undefined, picture: Promise.resolve(NO_PICTURE), taken: false };
      entry.picture = readDocument(target).then(
        (record) => {
          entry.fingerprint = record.fingerprint;
          return record.assetUrl ? decodePicture(record.assetUrl) : NO_PICTURE;
        },
        () => NO_PICTURE,
      );
      held.current = entry;
    }, PREFETCH_DELAY_MS);
    return () => clearTimeout(timer);
  }, [target, enabled, drop]);

  useEffect(() => drop, [drop]);

  const take = useCallback((path: string, fingerprint: Fingerprint | undefined): Obtained => {
    const entry = held.current;
    if (!entry || entry.path !== path || !sameFingerprint(entry.fingerprint, fingerprint)) return null;
    held.current = null;
    entry.taken = true;
    return entry.picture;
  }, []);

  return { take };
}
