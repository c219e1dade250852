// Find in the hybrid editor: the visible text of the rendered document, with a line break
// between blocks so that no match runs from one block into the next, highlighted without
// touching the editor's DOM.
import {
  clearHighlights,
  collectTextNodes,
  findMatches,
  matchRange,
  paintHighlights,
  scrollToCentre,
  wrapIndex,
  type FindOptions,
  type FindState,
  type SearchProvider,
  type TextIndex,
  type TextMatch,
} from '../../../shell/services';

export const HYBRID_KIND = 'markdown-preview';

const NONE: FindState = { count: 0, activeIndex: -1 };

/** The top-level block of the editor that holds `node`. */
function blockOf(root: Element, node: Node): Node | null {
  let current: Node | null = node;
  while (current && current.parentNode !== root) current = current.parentNode;
  return current;
}

/** The visible text under `root`, with "\n" between texts of different top-level blocks. */
export function blockText(root: Element): TextIndex {
  const { spans } = collectTextNodes(root);
  const parts: string[] = [];
  const out: TextIndex['spans'] = [];
  let offset = 0;
  let previous: Node | null = null;
  for (const span of spans) {
    const block = blockOf(root, span.node);
    if (previous !== null && block !== previous) {
      parts.push('\n');
      offset += 1;
    }
    previous = block;
    const length = span.end - span.start;
    out.push({ node: span.node, start: offset, end: offset + length });
    parts.push(span.node.data);
    offset += length;
  }
  return { spans: out, text: parts.join('') };
}

export class HybridSearch {
  private query = '';
  private options: FindOptions = { matchCase: false, wholeWord: false };
  private matches: TextMatch[] = [];
  private ranges: Range[] = [];
  private active = -1;

  constructor(private readonly getRoot: () => Element | null) {}

  private clear(): void {
    const root = this.getRoot();
    if (root) clearHighlights(root.ownerDocument);
    this.matches = [];
    this.ranges = [];
    this.active = -1;
  }

  private state(): FindState {
    return this.matches.length ? { count: this.matches.length, activeIndex: this.active } : NONE;
  }

  private show(): void {
    const root = this.getRoot();
    if (!root) return;
    paintHighlights(root.ownerDocument, this.ranges, this.active);
    scrollToCentre(this.ranges[this.active]?.startContainer.parentElement);
  }

  find(query: string, options: FindOptions, index = 0): FindState {
    this.query = query;
    this.options = { ...options };
    this.clear();
    const root = this.getRoot();
    if (!root || query === '') return NONE;
    const text = blockText(root);
    this.matches = findMatches(text.text, query, options);
    if (this.matches.length === 0) return NONE;
    this.active = wrapIndex(index, this.matches.length);
    this.ranges = this.matches.map((match) => matchRange(text, match));
    this.show();
    return this.state();
  }

  private step(delta: number): FindState {
    if (!this.query || this.matches.length === 0) return NONE;
    this.active = wrapIndex(this.active + delta, this.matches.length);
    this.show();
    return this.state();
  }

  /** Runs the active search again over the changed document, keeping the active index. */
  rerun(): void {
    if (this.query) this.find(this.query, this.options, Math.max(0, this.active));
  }

  close(): void {
    this.query = '';
    this.clear();
  }

  provider(): SearchProvider {
    return {
      kind: HYBRID_KIND,
      canReplace: false,
      supportsMatchCase: true,
      supportsWholeWord: true,
      find: (query, options) => this.find(query, options),
      next: () => this.step(1),
      prev: () => this.step(-1),
      seek: (index) => this.find(this.query, this.options, index),
      close: () => this.close(),
    };
  }
}
