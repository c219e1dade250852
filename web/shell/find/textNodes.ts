// The visible text of a rendered subtree as one string, and the way back from
// an offset in that string to a text node.
import type { TextMatch } from './types';

/** One text node and where its text starts in the joined text. */
export interface TextSpan {
  node: Text;
  start: number;
  end: number;
}

/** The visible text nodes under a root, in document order. */
export interface TextIndex {
  spans: TextSpan[];
  /** The texts of all spans joined. */
  text: string;
}

const SKIPPED_TAGS = new Set(['SCRIPT', 'STYLE', 'NOSCRIPT']);

function hidden(element: Element): boolean {
  if (SKIPPED_TAGS.has(element.tagName.toUpperCase())) return true;
  const view = element.ownerDocument.defaultView;
  if (!view) return false;
  const style = view.getComputedStyle(element);
  return style.display === 'none' || style.visibility === 'hidden';
}

/** Walks `root` depth first and numbers the text of every non-empty, visible text node. */
export function collectTextNodes(root: Node): TextIndex {
  const spans: TextSpan[] = [];
  const parts: string[] = [];
  let offset = 0;
  const visit = (node: Node): void => {
    if (node.nodeType === Node.TEXT_NODE) {
      const text = (node as Text).data;
      if (text === '') return;
      spans.push({ node: node as Text, start: offset, end: offset + text.length });
      parts.push(text);
      offset += text.length;
      return;
    }
    if (node.nodeType !== Node.ELEMENT_NODE && node.nodeType !== Node.DOCUMENT_NODE && node.nodeType !== Node.DOCUMENT_FRAGMENT_NODE) {
      return;
    }
    if (!node.firstChild) return;
    if (node.nodeType === Node.ELEMENT_NODE && hidden(node as Element)) return;
    for (let child: ChildNode | null = node.firstChild; child; child = child.nextSibling) visit(child);
  };
  visit(root);
  return { spans, text: parts.join('') };
}

/** A text offset mapped to (node, offset inside the node). */
export interface TextPoint {
  node: Text;
  offset: number;
}

/** Maps an offset of the joined text to the first node whose range contains it. */
export function mapOffset(index: TextIndex, offset: number): TextPoint {
  const { spans } = index;
  if (spans.length === 0) throw new Error('No text nodes found to map offset');
  for (const span of spans) {
    if (offset >= span.start && offset <= span.end) return { node: span.node, offset: Math.max(0, offset - span.start) };
  }
  const last = spans[spans.length - 1];
  if (offset > last.end) return { node: last.node, offset: last.node.data.length };
  return { node: spans[0].node, offset: 0 };
}

/**
 * A DOM range covering a match of the joined text. Its start is placed in the node
 * where the match's text begins (not at the end of the node before), so that the
 * range's start element is the one to scroll to.
 */
export function matchRange(index: TextIndex, match: TextMatch): Range {
  const opening = index.spans.find((span) => match.start >= span.start && match.start < span.end);
  const start = opening ? { node: opening.node, offset: match.start - opening.start } : mapOffset(index, match.start);
  const end = mapOffset(index, match.end);
  const range = start.node.ownerDocument.createRange();
  range.setStart(start.node, start.offset);
  range.setEnd(end.node, end.offset);
  return range;
}
