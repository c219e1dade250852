// The form of a text file that the editors do not see: its line breaks and a leading byte-order
// mark. The editors work on "\n" alone; a file is written back with the breaks it was read with
// (CR LF or CR throughout, or, in a file that mixes them, each unedited line's own break) and its
// mark, so saving an edit never rewrites the lines the user did not touch.

/**
 * The breaks of a file that mixes them: the text as last read or written (with "\n" alone) and the
 * break after each of its lines. Writing a new text pairs its lines with the old ones (a patience
 * alignment: the lines both texts share, anchored by those that occur once in each) and keeps the
 * break of every line that is unchanged or edited in place; lines added take the file's most common
 * break. It then holds the text written, so later saves compare with it.
 */
export class MixedBreaks {
  private lines: string[];
  private breaks: string[];
  /** The break most lines of the file end with, for lines the user wrote. */
  readonly common: string;

  constructor(text: string, breaks: string[]) {
    this.lines = text.split('\n');
    this.breaks = breaks;
    const counts = new Map<string, number>();
    for (const item of breaks) counts.set(item, (counts.get(item) ?? 0) + 1);
    this.common = [...counts].sort((a, b) => b[1] - a[1])[0]?.[0] ?? '\n';
  }

  /** `text` with each line's break: its own where the line is unedited, else the common one. */
  apply(text: string): string {
    const lines = text.split('\n');
    const pairs = new Array<number>(lines.length).fill(-1);
    alignLines(this.lines, 0, this.lines.length, lines, 0, lines.length, pairs);
    const breaks: string[] = [];
    for (let i = 0; i < lines.length - 1; i += 1) breaks.push(this.breaks[pairs[i]!] ?? this.common);
    this.lines = lines;
    this.breaks = breaks;
    let out = '';
    for (let i = 0; i < lines.length - 1; i += 1) out += lines[i] + breaks[i];
    return out + lines[lines.length - 1];
  }
}

/**
 * Pairs the lines of `b[bFrom, bTo)` with those of `a[aFrom, aTo)`, writing the index in `a` of each
 * line of `b` that is the same line, or the same line edited in place, into `pairs`.
 */
function alignLines(a: string[], aFrom: number, aTo: number, b: string[], bFrom: number, bTo: number, pairs: number[]): void {
  while (aFrom < aTo && bFrom < bTo && a[aFrom] === b[bFrom]) pairs[bFrom++] = aFrom++;
  while (aFrom < aTo && bFrom < bTo && a[aTo - 1] === b[bTo - 1]) pairs[--bTo] = --aTo;
  if (aFrom === aTo || bFrom === bTo) return;
  // Anchors: lines that occur once on each side, in an order both sides agree on.
  const seen = new Map<string, { a: number; b: number; inA: number; inB: number }>();
  for (let i = aFrom; i < aTo; i += 1) {
    const entry = seen.get(a[i]!) ?? { a: i, b: -1, inA: 0, inB: 0 };
    entry.inA += 1;
    seen.set(a[i]!, entry);
  }
  for (let j = bFrom; j < bTo; j += 1) {
    const entry = seen.get(b[j]!);
    if (!entry) continue;
    entry.inB += 1;
    entry.b = j;
  }
  const unique = [...seen.values()].filter((entry) => entry.inA === 1 && entry.inB === 1).sort((x, y) => x.b - y.b);
  const anchors = longestRising(unique);
  if (anchors.length === 0) {
    // Nothing to anchor on: a block edited in place keeps its breaks line by line.
    if (aTo - aFrom === bTo - bFrom) for (let j = bFrom; j < bTo; j += 1) pairs[j] = aFrom + (j - bFrom);
    // Otherwise the last line before what follows keeps the break that led to it.
    else pairs[bTo - 1] = aTo - 1;
    return;
  }
  let aAt = aFrom;
  let bAt = bFrom;
  for (const anchor of anchors) {
    alignLines(a, aAt, anchor.a, b, bAt, anchor.b, pairs);
    pairs[anchor.b] = anchor.a;
    aAt = anchor.a + 1;
    bAt = anchor.b + 1;
  }
  alignLines(a, aAt, aTo, b, bAt, bTo, pairs);
}

/** The longest run of entries (already in `b` order) whose `a` indices rise. */
function longestRising<T extends { a: number }>(entries: T[]): T[] {
  const tails: number[] = [];
  const previous = new Array<number>(entries.length).fill(-1);
  entries.forEach((entry, index) => {
    let low = 0;
    let high = tails.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (entries[tails[middle]!]!.a < entry.a) low = middle + 1;
      else high = middle;
    }
    if (low > 0) previous[index] = tails[low - 1]!;
    tails[low] = index;
  });
  const out: T[] = [];
  for (let index = tails[tails.length - 1] ?? -1; index >= 0; index = previous[index]!) out.push(entries[index]!);
  return out.reverse();
}

/** How a text file's bytes are laid out beyond its text. */
export interface TextForm {
  /** Every line break of the file is CR LF, or a lone CR. */
  lineEnding?: 'crlf' | 'cr';
  /** The file mixes kinds of line break: each line's own. */
  mixedBreaks?: MixedBreaks;
  /** The file starts with a byte-order mark. */
  bom?: boolean;
}

const BOM = '\uFEFF';

/** The text as the editors work on it ("\n" alone, no mark), and the form to write it back in. */
export function splitTextForm(raw: string): { text: string; form: TextForm } {
  const form: TextForm = {};
  let text = raw;
  if (text.startsWith(BOM)) {
    form.bom = true;
    text = text.slice(1);
  }
  // Most files have no CR at all: one scan decides.
  if (text.indexOf('\r') < 0) return { text, form };
  if (!/\r(?!\n)|(?<!\r)\n/.test(text)) {
    form.lineEnding = 'crlf';
    return { text: text.replace(/\r\n/g, '\n'), form };
  }
  if (text.indexOf('\n') < 0) {
    form.lineEnding = 'cr';
    return { text: text.replace(/\r/g, '\n'), form };
  }
  const breaks = text.match(/\r\n|\r|\n/g) ?? [];
  const plain = text.replace(/\r\n?/g, '\n');
  form.mixedBreaks = new MixedBreaks(plain, breaks);
  return { text: plain, form };
}

/** The text laid out in `form` again, for writing. */
export function applyTextForm(text: string, form: TextForm): string {
  let lines = text;
  if (form.mixedBreaks) lines = form.mixedBreaks.apply(text.replace(/\r\n?/g, '\n'));
  else if (form.lineEnding === 'crlf') lines = text.replace(/\r?\n/g, '\r\n');
  else if (form.lineEnding === 'cr') lines = text.replace(/\r?\n/g, '\r');
  return form.bom ? BOM + lines : lines;
}
