// The next picture of the folder, decoded ahead while the user looks at this
// one: stepping then shows it at once. One picture is held, in the direction
// the user last stepped; it is let go when another one is wanted or the pane goes.
import { useCallback, useEffect, useRef } from 'react';
import { readDocument, type Fingerprint } from '../../shell/services';
import { decodePicture, releasePicture, type Picture } from './usePicture';

interface Held {
  path: string;
  fingerprint: Fingerprint | undefined;
  picture: Promise<Picture>;
  /** Set once decoded, so that a step can take it without waiting. */
  ready: Picture | null;
}

/** How long after a picture is shown the next one starts decoding, so that the shown one paints first. */
export const PREFETCH_DELAY_MS = 150;

const sameFingerprint = (a: Fingerprint | undefined, b: Fingerprint | undefined) => !!a && !!b && a.mtimeMs === b.mtimeMs && a.size === b.size;

export interface Prefetch {
  /** The decoded picture of `path` when it is held and the file is still as it was read; it is handed over. */
  take(path: string, fingerprint: Fingerprint | undefined): Picture | null;
}

/** Decodes `target` ahead while `enabled`, holding one picture at a time. */
export function usePrefetch(target: string | null, enabled: boolean): Prefetch {
  const held = useRef<Held | null>(null);

  const drop = useCallback(() => {
    const gone = held.current;
    held.current = null;
    void gone?.picture.then(releasePicture);
  }, []);

  useEffect(() => {
    if (!enabled || target === null || held.current?.path === target) return;
    const timer = setTimeout(() => {
      drop();
      const entry: Held = { path: target, fingerprint: undefined, ready: null, picture: Promise.resolve({ source: '', element: null, size: null }) };
      entry.picture = readDocument(target).then(
        async (record) => {
          entry.fingerprint = record.fingerprint;
          const picture = record.assetUrl ? await decodePicture(record.assetUrl) : { source: '', element: null, size: null };
          // A picture let go while it decoded is released at once.
          if (held.current === entry) entry.ready = picture;
          else releasePicture(picture);
          return picture;
        },
        () => ({ source: '', element: null, size: null }),
      );
      held.current = entry;
    }, PREFETCH_DELAY_MS);
    return () => clearTimeout(timer);
  }, [target, enabled, drop]);

  useEffect(() => drop, [drop]);

  const take = useCallback((path: string, fingerprint: Fingerprint | undefined): Picture | null => {
    const entry = held.current;
    if (!entry || entry.path !== path || !entry.ready?.element || !sameFingerprint(entry.fingerprint, fingerprint)) return null;
    held.current = null;
    return entry.ready;
  }, []);

  return { take };
}
