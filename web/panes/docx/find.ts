// Find and replace over the editor's document. Each text block (paragraph,
// heading, table cell paragraph) is searched on its own, as the text of its
// text nodes with every character mapped back to its document position, so a
// match never spans two blocks. Replacing keeps the marks found where the
// match starts.
import type { Node } from 'prosemirror-model';
import type { EditorState, Transaction } from 'prosemirror-state';
import type { FindOptions, TextMatch } from '../../shell/services';

export interface TextBlock {
  text: string;
  /** The document position of each character of `text`. */
  positions: number[];
}

export interface Range {
  from: number;
  to: number;
}

type Matcher = (text: string, query: string, options: FindOptions) => TextMatch[];

// A document is an immutable value: its blocks are read once per version.
const cache = new WeakMap<Node, TextBlock[]>();

export function textBlocks(doc: Node): TextBlock[] {
  const known = cache.get(doc);
  if (known) return known;
  const blocks: TextBlock[] = [];
  doc.descendants((node, pos) => {
    if (!node.isTextblock) return true;
    let text = '';
    const positions: number[] = [];
    node.descendants((child, offset) => {
      if (!child.isText || !child.text) return true;
      // Inside the block, `offset` counts from its content, which starts one past the block's own position.
      const start = pos + 1 + offset;
      text += child.text;
      for (let i = 0; i < child.text.length; i += 1) positions.push(start + i);
      return false;
    });
    if (text) blocks.push({ text, positions });
    return false;
  });
  cache.set(doc, blocks);
  return blocks;
}

/** Every match of `query` in the document, in document order: from the first character's position to one past the last's. */
export function findRanges(doc: Node, query: string, options: FindOptions, matcher: Matcher): Range[] {
  if (query === '') return [];
  const ranges: Range[] = [];
  for (const block of textBlocks(doc)) {
    for (const match of matcher(block.text, query, options)) {
      if (match.end <= match.start) continue;
      ranges.push({ from: block.positions[match.start]!, to: block.positions[match.end - 1]! + 1 });
    }
  }
  return ranges;
}

/** Replaces one range in `tr` with `text` carrying the marks of the range's first character; deletes it for an empty text. */
function replaceIn(tr: Transaction, range: Range, text: string): Transaction {
  if (text === '') return tr.delete(range.from, range.to);
  const marks = tr.doc.nodeAt(range.from)?.marks ?? tr.doc.resolve(range.from).marks();
  return tr.replaceWith(range.from, range.to, tr.doc.type.schema.text(text, marks));
}

export function replaceOne(state: EditorState, range: Range, text: string): Transaction {
  return replaceIn(state.tr, range, text);
}

/** Replaces every range, last to first so that earlier positions hold, in one transaction. */
export function replaceEvery(state: EditorState, ranges: readonly Range[], text: string): Transaction {
  let tr = state.tr;
  for (const range of [...ranges].sort((a, b) => b.from - a.from)) tr = replaceIn(tr, range, text);
  return tr;
}

/** The index that stays active after the list changed to `count` matches. */
export function keptIndex(active: number, count: number): number {
  return count === 0 ? -1 : Math.max(0, Math.min(active, count - 1));
}
