// Search over the text of every page. Page texts are read from the document in
// batches and cached; counts grow as batches come in, and a newer search stops
// an older one. Matching follows the shared rule of the find bar.
import { findMatches, type FindOptions, type FindState } from '../../shell/services';

/** How many pages are read at once. */
export const SEARCH_BATCH = 8;

const NONE: FindState = Object.freeze({ count: 0, activeIndex: -1 });

/** Where the search reads page texts. */
export interface PageTexts {
  pageCount: number;
  /** The page's text: its text items joined with single spaces. */
  text(page: number): Promise<string>;
}

/** One match: its page and its place among that page's matches. */
export interface PdfMatch {
  page: number;
  occurrence: number;
}

/** The text of a page from its text content: the items' strings joined with single spaces. */
export function pageTextOf(content: { items: readonly unknown[] }): string {
  const parts: string[] = [];
  for (const item of content.items) {
    const str = (item as { str?: unknown }).str;
    if (typeof str === 'string') parts.push(str);
  }
  return parts.join(' ');
}

export class PdfSearch {
  private texts = new Map<number, string>();
  private generation = 0;
  private source: PageTexts | null = null;
  matches: PdfMatch[] = [];
  active = -1;
  query = '';
  options: FindOptions = { matchCase: false, wholeWord: false };

  /** `publish` is told the match list as it grows (`done` false) and when the search ends. */
  constructor(private readonly publish: (matches: readonly PdfMatch[], done: boolean) => void = () => {}) {}

  /** A new document: everything is forgotten. */
  setSource(source: PageTexts | null): void {
    this.source = source;
    this.clear();
  }

  async find(rawQuery: string, options: FindOptions): Promise<FindState> {
    const generation = ++this.generation;
    const query = rawQuery.trim();
    this.query = query;
    this.options = { matchCase: options.matchCase, wholeWord: options.wholeWord };
    const source = this.source;
    if (query === '' || !source) {
      this.matches = [];
      this.active = -1;
      this.publish(this.matches, true);
      return NONE;
    }
    const counts = new Map<number, number>();
    const count = (page: number, text: string) => counts.set(page, findMatches(text, query, this.options).length);
    const unread: number[] = [];
    for (let page = 1; page <= source.pageCount; page += 1) {
      const cached = this.texts.get(page);
      if (cached === undefined) unread.push(page);
      else count(page, cached);
    }
    const list = () => listMatches(counts, source.pageCount);
    for (let start = 0; start < unread.length; start += SEARCH_BATCH) {
      const batch = unread.slice(start, start + SEARCH_BATCH);
      const texts = await Promise.all(batch.map((page) => source.text(page).catch(() => '')));
      if (generation !== this.generation || source !== this.source) return NONE;
      batch.forEach((page, i) => {
        this.texts.set(page, texts[i]);
        count(page, texts[i]);
      });
      if (start + SEARCH_BATCH < unread.length) {
        this.matches = list();
        this.publish(this.matches, false);
      }
    }
    this.matches = list();
    this.active = this.matches.length > 0 ? 0 : -1;
    this.publish(this.matches, true);
    return this.state();
  }

  next(): FindState {
    return this.step(1);
  }

  prev(): FindState {
    return this.step(-1);
  }

  /** Makes match `index` active (wrapping). */
  seek(index: number): FindState {
    if (this.matches.length === 0) return NONE;
    const n = this.matches.length;
    this.active = ((Math.trunc(index) % n) + n) % n;
    return this.state();
  }

  /** Forgets the cached texts and the search; a running search stops. */
  clear(): void {
    this.generation += 1;
    this.texts.clear();
    this.matches = [];
    this.active = -1;
    this.query = '';
  }

  get activeMatch(): PdfMatch | null {
    return this.matches[this.active] ?? null;
  }

  private step(dir: 1 | -1): FindState {
    if (this.matches.length === 0) return NONE;
    return this.seek(this.active + dir);
  }

  private state(): FindState {
    return { count: this.matches.length, activeIndex: this.active };
  }
}

function listMatches(counts: ReadonlyMap<number, number>, pages: number): PdfMatch[] {
  const matches: PdfMatch[] = [];
  for (let page = 1; page <= pages; page += 1) {
    const n = counts.get(page) ?? 0;
    for (let occurrence = 0; occurrence < n; occurrence += 1) matches.push({ page, occurrence });
  }
  return matches;
}
