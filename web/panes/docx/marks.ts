// Footnote and endnote marks in the body. The library writes a note
// reference as a bare run, without the run properties it had (the character
// style that sets it superscript), and shows the note's id in the text where
// Word shows its number. The pane puts the properties back into what the
// library writes, and shows the numbers.

/** A note reference run with its properties, as Word, LibreOffice and pandoc write it. */
const MARK_RUN = /<w:r(?:\s[^>]*)?>\s*(<w:rPr>(?:(?!<\/w:rPr>)[\s\S])*<\/w:rPr>|<w:rPr\s*\/>)?\s*<w:(footnote|endnote)Reference\s+w:id="(-?\d+)"\s*\/>\s*<\/w:r>/g;
/** A note reference run without properties, as the library writes it. */
const BARE_MARK_RUN = /<w:r>\s*<w:(footnote|endnote)Reference\s+w:id="(-?\d+)"\s*\/>\s*<\/w:r>/g;
/** What a mark the original did not have is given: raised, as Word's reference styles set it. */
export const NEW_MARK_PROPERTIES = '<w:rPr><w:vertAlign w:val="superscript"/></w:rPr>';

export type NoteKind = 'footnote' | 'endnote';

/** The run properties of each note reference in a document's XML, by "kind:id". */
export function markProperties(xml: string): Map<string, string> {
  const found = new Map<string, string>();
  for (const [, properties, kind, id] of xml.matchAll(MARK_RUN)) {
    if (properties?.startsWith('<w:rPr>')) found.set(`${kind}:${id}`, properties);
  }
  return found;
}

/** `xml` with every bare note reference run given the properties it had in `original` (raised when it is new); null when there is none. */
export function restoreMarks(xml: string, original: ReadonlyMap<string, string>): string | null {
  let changed = false;
  const restored = xml.replace(BARE_MARK_RUN, (_run, kind: string, id: string) => {
    changed = true;
    return `<w:r>${original.get(`${kind}:${id}`) ?? NEW_MARK_PROPERTIES}<w:${kind}Reference w:id="${id}"/></w:r>`;
  });
  return changed ? restored : null;
}

/** The number each note mark shows, in the order the marks come: footnotes and endnotes counted apart, from 1. */
export function markNumbers(marks: readonly NoteKind[]): string[] {
  const counts: Record<NoteKind, number> = { footnote: 0, endnote: 0 };
  return marks.map((kind) => String((counts[kind] += 1)));
}
