// What a save would lose. The library rewrites the main document (and the
// headers, footers, notes and comments it models) and keeps every other part
// of the package as it was. Content it cannot model is dropped from the parts
// it rewrites. Comparing the package as read with the package about to be
// written finds such drops: parts gone, fewer fields, pictures, text boxes,
// anchors and the like, or changed text in parts the user rarely edits.
// A drop can also be the user's own edit (a deleted table); a drop counts as a
// loss only when the library makes the same drop writing the document back
// untouched.

interface Marker {
  label: string;
  tags: readonly string[];
  /** Counts only elements that open with content (an empty element carries nothing to lose). */
  withContent?: boolean;
}

const MARKERS: readonly Marker[] = [
  { label: 'fields', tags: ['w:fldSimple', 'w:instrText'] },
  { label: 'pictures and drawings', tags: ['w:drawing', 'w:pict', 'w:object'] },
  { label: 'text boxes', tags: ['w:txbxContent'] },
  { label: 'shapes and alternative content', tags: ['mc:AlternateContent'] },
  { label: 'equations', tags: ['m:oMath'] },
  { label: 'content controls', tags: ['w:sdt'] },
  { label: 'footnote marks', tags: ['w:footnoteReference'] },
  { label: 'endnote marks', tags: ['w:endnoteReference'] },
  { label: 'comment anchors', tags: ['w:commentReference'] },
  { label: 'bookmarks', tags: ['w:bookmarkStart'] },
  { label: 'links', tags: ['w:hyperlink'] },
  { label: 'tables', tags: ['w:tbl'] },
  { label: 'tracked changes', tags: ['w:ins', 'w:del'] },
  { label: 'header and footer references', tags: ['w:headerReference', 'w:footerReference'] },
  { label: 'section settings', tags: ['w:sectPr'], withContent: true },
  { label: 'list numbering', tags: ['w:numPr'] },
];

const PATTERNS = MARKERS.map(({ label, tags, withContent }) => ({
  label,
  pattern: new RegExp(withContent ? `<(?:${tags.join('|')})(?:\\s[^>]*)?(?<!/)>` : `<(?:${tags.join('|')})[\\s/>]`, 'g'),
}));

/** Parts whose text is compared: what the user does not usually edit in place. */
const SIDE_TEXT = /^word\/(header\d*|footer\d*|footnotes|endnotes|comments)\.xml$/;
const XML_PART = /\.(xml|rels)$/;
const RUN_TEXT = /<w:t(?:\s[^>]*)?>([^<]*)<\/w:t>/g;

export interface PartSummary {
  size: number;
  counts?: Record<string, number>;
  text?: string;
}

export type PackageSummary = Record<string, PartSummary>;

export type Loss =
  | { part: string; kind: 'part' }
  | { part: string; kind: 'count'; label: string; before: number; after: number }
  | { part: string; kind: 'text' };

export function summarise(parts: ReadonlyMap<string, Uint8Array>): PackageSummary {
  const decoder = new TextDecoder();
  const summary: PackageSummary = {};
  for (const [name, bytes] of parts) {
    const part: PartSummary = { size: bytes.length };
    if (XML_PART.test(name)) {
      const xml = decoder.decode(bytes);
      const counts: Record<string, number> = {};
      for (const { label, pattern } of PATTERNS) {
        const found = xml.match(pattern)?.length ?? 0;
        if (found > 0) counts[label] = found;
      }
      part.counts = counts;
      if (SIDE_TEXT.test(name)) part.text = [...xml.matchAll(RUN_TEXT)].map((m) => m[1]).join('');
    }
    summary[name] = part;
  }
  return summary;
}

/** Everything `after` has less of than `before`. */
export function compare(before: PackageSummary, after: PackageSummary): Loss[] {
  const out: Loss[] = [];
  for (const [part, was] of Object.entries(before)) {
    const now = after[part];
    if (!now) {
      out.push({ part, kind: 'part' });
      continue;
    }
    for (const [label, count] of Object.entries(was.counts ?? {})) {
      const left = now.counts?.[label] ?? 0;
      if (left < count) out.push({ part, kind: 'count', label, before: count, after: left });
    }
    if (was.text !== undefined && now.text !== was.text) out.push({ part, kind: 'text' });
  }
  return out;
}

const sameKind = (a: Loss, b: Loss) => a.part === b.part && a.kind === b.kind && (a.kind !== 'count' || (b.kind === 'count' && a.label === b.label));

/**
 * The drops of a save that are the library's doing: a part gone is always one;
 * fewer of something, or changed text, only where writing the untouched
 * document back (`unaided`) makes the same drop.
 */
export function libraryLosses(actual: readonly Loss[], unaided: readonly Loss[]): Loss[] {
  return actual.filter((loss) => loss.kind === 'part' || unaided.some((other) => sameKind(loss, other)));
}

function partName(part: string): string {
  const name = /^word\/([a-z]+)\d*\.xml$/.exec(part)?.[1];
  switch (name) {
    case 'document':
      return 'the document body';
    case 'header':
      return 'a header';
    case 'footer':
      return 'a footer';
    case 'footnotes':
      return 'the footnotes';
    case 'endnotes':
      return 'the endnotes';
    case 'comments':
      return 'the comments';
    default:
      return part;
  }
}

/** One line per loss, as the warning lists them. */
export function lossLines(losses: readonly Loss[]): string[] {
  return losses.map((loss) => {
    if (loss.kind === 'part') return `${loss.part} would be left out`;
    if (loss.kind === 'text') return `the text of ${partName(loss.part)} would change`;
    return `${loss.before - loss.after} of ${loss.before} ${loss.label} in ${partName(loss.part)} would be lost`;
  });
}
