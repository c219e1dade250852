// The document's outline (bookmarks) and where its destinations lead.

export interface OutlineNode {
  title: string;
  bold: boolean;
  italic: boolean;
  dest: unknown;
  items: OutlineNode[];
}

interface RawOutlineItem {
  title?: unknown;
  bold?: unknown;
  italic?: unknown;
  dest?: unknown;
  items?: unknown;
}

/** The outline as the viewer shows it, from what PDF.js reads; an empty list for anything else. */
export function outlineOf(raw: unknown): OutlineNode[] {
  if (!Array.isArray(raw)) return [];
  return raw.map((item: RawOutlineItem) => ({
    title: typeof item?.title === 'string' ? item.title : '',
    bold: item?.bold === true,
    italic: item?.italic === true,
    dest: item?.dest ?? null,
    items: outlineOf(item?.items),
  }));
}

/** What destination lookups need of a document. */
export interface DestinationSource {
  getDestination(name: string): Promise<unknown[] | null>;
  getPageIndex(ref: { num: number; gen: number }): Promise<number>;
}

/**
 * The 1-based page a destination leads to: a named destination is looked up first; the first
 * element of the destination array is the page (a reference, or a 0-based index). Null when it
 * leads nowhere; failures count as nowhere.
 */
export async function pageOfDestination(doc: DestinationSource, dest: unknown): Promise<number | null> {
  try {
    const explicit = typeof dest === 'string' ? await doc.getDestination(dest) : dest;
    if (!Array.isArray(explicit) || explicit.length === 0) return null;
    const first = explicit[0] as unknown;
    if (typeof first === 'number' && Number.isInteger(first) && first >= 0) return first + 1;
    if (typeof first === 'object' && first !== null && 'num' in first) {
      return (await doc.getPageIndex(first as { num: number; gen: number })) + 1;
    }
    return null;
  } catch {
    return null;
  }
}

/** The indentation of an outline row at `depth` (0 for the top level). */
export function outlineIndent(depth: number): number {
  return depth * 12 + 4;
}
