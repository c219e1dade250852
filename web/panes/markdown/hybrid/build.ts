// Building the hybrid document from text, piece by piece. Markdown's blocks are read line by
// line: once a later top-level block has begun, every block before it is final, whatever comes
// after. So a text can be parsed in pieces, each ending at a line; all but the last top-level
// node of a piece are kept, and the next piece starts at the line where that last node starts.
// That lets a long document show its first screen before the rest is parsed, and lets a changed
// text reuse the blocks before the change and, once the parse lines up again, those after it.
import type { RootContent } from 'mdast';
import type { Node as PMNode } from 'prosemirror-model';
import { parseMarkdown, parseUncached } from '../parser';
import { BlockCollector, wholeTextBlock, type Base } from './convert';
import { schema } from './schema';
import { blockText } from './write';

/** How much text one piece holds, at least. */
export const PIECE_CHARS = 64 * 1024;

const LINE_BREAK = /\r\n?|\n/g;

/** The number of line breaks in text[from, to). */
export function countLines(text: string, from = 0, to = text.length): number {
  let lines = 0;
  LINE_BREAK.lastIndex = from;
  for (let match = LINE_BREAK.exec(text); match && match.index < to; match = LINE_BREAK.exec(text)) lines += 1;
  return lines;
}

/** Where the line holding `offset` starts. */
export function lineStart(text: string, offset: number): number {
  return Math.max(text.lastIndexOf('\n', offset - 1), text.lastIndexOf('\r', offset - 1)) + 1;
}

/** Just after the first line break at or after `offset`, or the end of the text. */
function lineEndAfter(text: string, offset: number): number {
  if (offset >= text.length) return text.length;
  const newline = text.indexOf('\n', offset);
  return newline < 0 ? text.length : newline + 1;
}

/** A leading byte-order mark, which the parser skips without counting it in its offsets. */
export function bomLength(text: string): number {
  return text.charCodeAt(0) === 0xfeff ? 1 : 0;
}

const FRONT_MATTER_OPEN = /^---[ \t]*(?:\r?\n|$)/;
const FRONT_MATTER_CLOSE = /\n---[ \t]*(?:\r?\n|$)/g;

/** Where the front matter that opens a text at `start` is closed, or `start` when there is none. */
function frontMatterEnd(text: string, start: number): number {
  if (!FRONT_MATTER_OPEN.test(text.slice(start, start + 8))) return start;
  FRONT_MATTER_CLOSE.lastIndex = start;
  const close = FRONT_MATTER_CLOSE.exec(text);
  return close ? close.index + close[0].length : start;
}

/** Reads a text from a line start onwards in pieces, answering the top-level nodes that are final. */
export class PieceReader {
  constructor(
    readonly text: string,
    public position: number,
    /** The line breaks before `position`. */
    public lines: number,
  ) {}

  get done(): boolean {
    return this.position >= this.text.length;
  }

  /** Parses at least `size` characters from the position on; throws what the parser throws. */
  read(size: number): { nodes: readonly RootContent[]; base: Base } {
    const { text, position } = this;
    // Front matter is front matter only once it is closed: the first piece reaches past its end.
    const least = position === bomLength(text) ? frontMatterEnd(text, position) : position;
    let end = lineEndAfter(text, Math.max(position + size, least));
    let nodes: readonly RootContent[];
    let next: number;
    for (;;) {
      const piece = text.slice(position, end);
      nodes = (end >= text.length && position === 0 ? parseMarkdown(piece) : parseUncached(piece)).children;
      if (end >= text.length) {
        next = text.length;
        break;
      }
      const lastStart = nodes.length >= 2 ? nodes[nodes.length - 1].position?.start.offset : undefined;
      if (typeof lastStart === 'number') {
        next = lineStart(text, position + lastStart);
        nodes = nodes.slice(0, -1);
        break;
      }
      // One block fills the piece (or a node has no position): read on with a larger piece.
      end = lineEndAfter(text, end + (end - position));
    }
    const base = { offset: position, line: this.lines };
    this.lines += countLines(text, position, next);
    this.position = next;
    return { nodes, base };
  }
}

/** The hybrid document of `text` (read in pieces of `pieceChars`). */
export function buildDocument(text: string, pieceChars = PIECE_CHARS): PMNode {
  const skip = bomLength(text);
  const collector = new BlockCollector(text);
  const reader = new PieceReader(text, skip, 0);
  try {
    while (!reader.done) {
      const { nodes, base } = reader.read(pieceChars);
      if (!collector.add(nodes, base)) break;
    }
  } catch {
    return wholeTextBlock(text, 'parse-error');
  }
  return collector.document();
}

/** Where each top-level block's written text starts and ends in the document's text. */
export function blockSpans(doc: PMNode): { start: number; end: number }[] {
  const spans: { start: number; end: number }[] = [];
  let offset = 0;
  doc.forEach((block, _pos, index) => {
    const prefix = block.attrs.prefix as string;
    offset += prefix === '' && index > 0 ? 2 : prefix.length;
    const start = offset;
    offset += blockText(block).length;
    spans.push({ start, end: offset });
  });
  return spans;
}

function isWholeText(doc: PMNode): boolean {
  const only = doc.childCount === 1 ? doc.firstChild : null;
  return only?.type.name === 'raw_block' && (only.attrs.mdastType === 'parse-error' || only.attrs.mdastType === 'missing-position');
}

/** A block taken over with the source before it and, for a raw block, its line moved. */
function moved(block: PMNode, prefix: string, lineDelta: number): PMNode {
  const raw = block.type === schema.nodes.raw_block;
  if (block.attrs.prefix === prefix && (!raw || lineDelta === 0)) return block;
  const attrs = { ...block.attrs, prefix, ...(raw ? { sourceLine: (block.attrs.sourceLine as number) + lineDelta } : {}) };
  return block.type.create(attrs, block.content, block.marks);
}

/**
 * The hybrid document of `text`, reusing the blocks of `old` (the document of `oldText`) before
 * the change and, once the parse of the changed part lines up with an old block again, from
 * there on. Gives the same blocks as building `text` afresh.
 */
export function rebuildDocument(old: PMNode, oldText: string, text: string, pieceChars = PIECE_CHARS): PMNode {
  if (isWholeText(old) || text === '' || oldText === '') return buildDocument(text, pieceChars);
  const shortest = Math.min(text.length, oldText.length);
  let same = 0;
  while (same < shortest && text.charCodeAt(same) === oldText.charCodeAt(same)) same += 1;
  let tail = 0;
  while (tail < shortest - same && text.charCodeAt(text.length - 1 - tail) === oldText.charCodeAt(oldText.length - 1 - tail)) tail += 1;
  const delta = text.length - oldText.length;

  const spans = blockSpans(old);
  const blocks: PMNode[] = [];
  old.forEach((block) => void blocks.push(block));
  // Blocks that start before the changed line, except the last of them, are final.
  const changedLine = lineStart(oldText, same);
  let keep = 0;
  while (keep < spans.length && spans[keep].start < changedLine) keep += 1;
  keep = Math.max(0, keep - 1);
  const skip = bomLength(text);
  const restart = keep < spans.length ? Math.max(skip, lineStart(oldText, spans[keep].start)) : Math.max(skip, changedLine);

  const collector = new BlockCollector(text);
  collector.adopt(blocks.slice(0, keep), keep > 0 ? spans[keep - 1].end : 0);
  const reader = new PieceReader(text, restart, countLines(text, 0, restart));
  const oldEnd = oldText.length - tail;
  const newEnd = text.length - tail;
  const lineDelta = countLines(text, same, newEnd) - countLines(oldText, same, oldEnd);
  // Old blocks in the unchanged end of the text, by the line they start on.
  const byLine = new Map<number, number>();
  for (let k = keep; k < spans.length; k += 1) if (spans[k].start >= oldEnd) byLine.set(lineStart(oldText, spans[k].start), k);

  try {
    while (!reader.done) {
      const { nodes, base } = reader.read(pieceChars);
      for (let i = 0; i < nodes.length; i += 1) {
        const start = base.offset + (nodes[i].position?.start.offset ?? -1);
        const line = lineStart(text, start);
        const k = line >= newEnd ? byLine.get(line - delta) : undefined;
        if (k === undefined || spans[k].start + delta !== start) continue;
        // The parse lines up with old block k: everything from there on is as it was.
        if (!collector.add(nodes.slice(0, i), base)) return collector.document();
        const rest = blocks.slice(k).map((block, j) => moved(block, j === 0 ? text.slice(collector.cursor, start) : (block.attrs.prefix as string), lineDelta));
        collector.adopt(rest, spans[spans.length - 1].end + delta);
        return collector.document(old.attrs.trailing as string);
      }
      if (!collector.add(nodes, base)) break;
    }
  } catch {
    return wholeTextBlock(text, 'parse-error');
  }
  return collector.document();
}

/** What a step of a progressive build gives: more blocks for the end of the document, or a document in place of it all. */
export type Progress = { kind: 'append'; blocks: PMNode[]; trailing: string } | { kind: 'replace'; doc: PMNode };

/**
 * Builds a long text's document a piece at a time: the first piece gives a document whose trailing
 * text holds everything not yet parsed (so it writes back the whole text), each later piece the
 * blocks to append.
 */
export class ProgressiveBuild {
  private readonly collector: BlockCollector;
  private readonly reader: PieceReader;

  constructor(readonly text: string) {
    this.collector = new BlockCollector(text);
    this.reader = new PieceReader(text, bomLength(text), 0);
  }

  get done(): boolean {
    return this.reader.done;
  }

  /** The document of the first `size` characters or so. */
  first(size: number): PMNode {
    const step = this.next(size);
    return step?.kind === 'replace' ? step.doc : this.collector.document();
  }

  next(size: number): Progress | null {
    if (this.reader.done) return null;
    const before = this.collector.blocks.length;
    try {
      const { nodes, base } = this.reader.read(size);
      if (!this.collector.add(nodes, base)) return { kind: 'replace', doc: this.collector.document() };
    } catch {
      this.reader.position = this.text.length;
      return { kind: 'replace', doc: wholeTextBlock(this.text, 'parse-error') };
    }
    return { kind: 'append', blocks: this.collector.blocks.slice(before), trailing: this.text.slice(this.collector.cursor) };
  }
}
