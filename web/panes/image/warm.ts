// A picture decoded as its file opens, while the workspace is still putting
// its pane on screen: the pane takes it over instead of starting afresh. One
// picture is held; one nobody takes within a few seconds (a tab opened in the
// background) is let go.
import type { ReadDocument } from '../../shell/services';
import { decodePicture, displaySourceOf, releasePicture, type Picture } from './usePicture';

/** How long a decoded picture waits for its pane. */
export const WARM_KEEP_MS = 5000;

interface Warm {
  source: string;
  picture: Promise<Picture>;
  taken: boolean;
  timer?: ReturnType<typeof setTimeout>;
}

let warm: Warm | null = null;

function drop(entry: Warm | null): void {
  if (!entry || entry.taken) return;
  clearTimeout(entry.timer);
  if (warm === entry) warm = null;
  void entry.picture.then(releasePicture);
}

export function warmPicture(doc: ReadDocument): void {
  const source = displaySourceOf(doc);
  if (source === null || warm?.source === source) return;
  drop(warm);
  const entry: Warm = { source, picture: decodePicture(source), taken: false };
  warm = entry;
  void entry.picture.then(() => {
    if (warm === entry) entry.timer = setTimeout(() => drop(entry), WARM_KEEP_MS);
  });
}

/** The picture of `source` decoded (or decoding) since its file opened; handed over once. */
export function takeWarm(source: string): Promise<Picture> | null {
  const entry = warm;
  if (!entry || entry.source !== source) return null;
  clearTimeout(entry.timer);
  entry.taken = true;
  warm = null;
  return entry.picture;
}
