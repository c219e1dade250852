// What the pane mends in the package the library writes before it is saved:
// the note marks' run properties (see marks.ts), taken from the package as read.
import { markProperties, restoreMarks } from './marks';
import { partBytes, replacePart, zipParts } from './unzip';

const BODY = 'word/document.xml';

async function bodyXml(bytes: Uint8Array): Promise<string | null> {
  const part = zipParts(bytes).find((p) => p.name === BODY);
  return part ? new TextDecoder().decode(await partBytes(part)) : null;
}

// The original's marks are read once per document.
const originals = new WeakMap<Uint8Array, Promise<Map<string, string>>>();

function originalMarks(original: Uint8Array): Promise<Map<string, string>> {
  let marks = originals.get(original);
  if (!marks) {
    marks = bodyXml(original).then((xml) => (xml ? markProperties(xml) : new Map()));
    originals.set(original, marks);
  }
  return marks;
}

/** `written` with the note marks' run properties of `original` put back; `written` itself when nothing needs mending. */
export async function mendPackage(original: Uint8Array, written: Uint8Array): Promise<Uint8Array> {
  const xml = await bodyXml(written);
  if (xml === null) return written;
  const restored = restoreMarks(xml, await originalMarks(original));
  return restored === null ? written : replacePart(written, BODY, new TextEncoder().encode(restored));
}
