// Turning syntax-tree nodes into blocks of the hybrid document. Each top-level node becomes one
// block that keeps its exact source: paragraphs, ATX headings, quotes and plain lists whose
// content converts become editable blocks, every other node a raw block that is shown rendered
// and never edited in place. A text whose nodes lack usable positions becomes a single raw block
// holding all of it.
import type { BlockContent, Blockquote, Heading, List, ListItem, Nodes, Paragraph, PhrasingContent, RootContent } from 'mdast';
import type { Mark, Node as PMNode } from 'prosemirror-model';
import { isCallout } from '../smart/callout';
import { schema } from './schema';

/**
 * The syntax node each raw block was made from, with the offset where the block's source starts in
 * the text that was parsed: the block renderer reuses it instead of parsing the source again.
 */
const parsedNodes = new WeakMap<PMNode, ParsedBlock>();

export interface ParsedBlock {
  node: RootContent;
  /** Where the block's source starts in the offsets of `node`. */
  offset: number;
}

/** The syntax node a raw block was made from, while the block is the one that was made. */
export function parsedBlock(block: PMNode): ParsedBlock | undefined {
  return parsedNodes.get(block);
}

/** Where a parsed piece of text sits in the whole text: its first offset and the line before its first line. */
export interface Base {
  offset: number;
  line: number;
}

const ORIGIN: Base = { offset: 0, line: 0 };

/** Plain text as the hybrid document counts it: a hard break is "\n", a footnote reference "[^id]", an image its alt text. */
export function editableText(node: Nodes): string {
  switch (node.type) {
    case 'break':
      return '\n';
    case 'footnoteReference':
      return `[^${node.identifier}]`;
    case 'image':
      return node.alt ?? '';
    default:
      if ('value' in node && typeof node.value === 'string') return node.value;
      if ('children' in node) {
        let text = '';
        for (const child of node.children) text += editableText(child as Nodes);
        return text;
      }
      return '';
  }
}

function containsHtml(node: Nodes): boolean {
  if (node.type === 'html') return true;
  return 'children' in node && node.children.some((child) => containsHtml(child as Nodes));
}

/** The inline content of a node as text nodes with marks; null when something in it cannot be edited in place. */
function inline(children: readonly PhrasingContent[], marks: readonly Mark[], out: PMNode[]): boolean {
  for (const child of children) {
    switch (child.type) {
      case 'text':
        if (child.value !== '') out.push(schema.text(child.value, marks));
        break;
      case 'inlineCode':
        if (child.value !== '') out.push(schema.text(child.value, schema.marks.code.create().addToSet(marks)));
        break;
      case 'break':
        out.push(schema.text('\n', marks));
        break;
      case 'strong':
        if (!inline(child.children, schema.marks.strong.create().addToSet(marks), out)) return false;
        break;
      case 'emphasis':
        if (!inline(child.children, schema.marks.em.create().addToSet(marks), out)) return false;
        break;
      case 'delete':
        if (!inline(child.children, schema.marks.delete.create().addToSet(marks), out)) return false;
        break;
      case 'link': {
        const link = schema.marks.link.create({ href: child.url, title: child.title ?? null });
        if (!inline(child.children, link.addToSet(marks), out)) return false;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

function inlineContent(node: Paragraph | Heading): PMNode[] | null {
  const out: PMNode[] = [];
  return inline(node.children, [], out) ? out : null;
}

/** Converts the nodes of one parsed text; `base` places it in the whole text. */
class Converter {
  constructor(
    private readonly text: string,
    private readonly base: Base,
  ) {}

  source(node: Nodes): string {
    return this.text.slice(this.base.offset + node.position!.start.offset!, this.base.offset + node.position!.end.offset!);
  }

  /** An editable block for `node` with `prefix`, or null when it has to stay raw. */
  block(node: RootContent | BlockContent, prefix: string): PMNode | null {
    switch (node.type) {
      case 'heading':
        return this.heading(node, prefix);
      case 'paragraph':
        return this.paragraph(node, prefix);
      case 'blockquote':
        return this.quote(node, prefix);
      case 'list':
        return this.list(node, prefix);
      default:
        return null;
    }
  }

  private attrs(node: Nodes, prefix: string) {
    return { prefix, rawSource: this.source(node), rawText: editableText(node) };
  }

  private heading(node: Heading, prefix: string): PMNode | null {
    const content = inlineContent(node);
    // Only ATX headings: a setext heading's underline could not be written back from its text.
    if (!content || !this.source(node).startsWith('#'.repeat(node.depth))) return null;
    return schema.nodes.heading.create({ level: Math.min(6, Math.max(1, node.depth)), ...this.attrs(node, prefix) }, content);
  }

  private paragraph(node: Paragraph, prefix: string): PMNode | null {
    if (containsHtml(node)) return null;
    const content = inlineContent(node);
    return content ? schema.nodes.paragraph.create(this.attrs(node, prefix), content) : null;
  }

  private children(nodes: readonly (BlockContent | RootContent)[]): PMNode[] | null {
    const out: PMNode[] = [];
    for (const child of nodes) {
      const block = this.block(child, '');
      if (!block) return null;
      out.push(block);
    }
    return out;
  }

  private quote(node: Blockquote, prefix: string): PMNode | null {
    if (isCallout(node)) return null;
    const content = this.children(node.children);
    return content && content.length > 0 ? schema.nodes.blockquote.create(this.attrs(node, prefix), content) : null;
  }

  private item(node: ListItem): PMNode | null {
    const content = this.children(node.children);
    if (!content || content.length === 0 || content[0].type !== schema.nodes.paragraph) return null;
    return schema.nodes.list_item.create({ rawText: editableText(node) }, content);
  }

  private list(node: List, prefix: string): PMNode | null {
    if (node.children.some((item) => typeof item.checked === 'boolean')) return null;
    const items: PMNode[] = [];
    for (const child of node.children) {
      const item = this.item(child);
      if (!item) return null;
      items.push(item);
    }
    const attrs = this.attrs(node, prefix);
    return node.ordered
      ? schema.nodes.ordered_list.create({ ...attrs, start: node.start ?? 1 }, items)
      : schema.nodes.bullet_list.create(attrs, items);
  }

  raw(node: RootContent, prefix: string, mdastType: string = node.type): PMNode {
    const block = schema.nodes.raw_block.create({
      prefix,
      rawSource: this.source(node),
      mdastType,
      sourceLine: this.base.line + node.position!.start.line,
    });
    parsedNodes.set(block, { node, offset: node.position!.start.offset! });
    return block;
  }
}

/** A paragraph that asks for the table of contents. */
function isTocMarker(node: RootContent): boolean {
  return node.type === 'paragraph' && editableText(node).trim().toLowerCase() === '[toc]';
}

/** The whole text as one raw block: the parser failed, or gave nodes without usable positions. */
export function wholeTextBlock(text: string, mdastType: 'parse-error' | 'missing-position'): PMNode {
  return schema.nodes.doc.create({ trailing: '' }, schema.nodes.raw_block.create({ prefix: '', rawSource: text, mdastType, sourceLine: 1 }));
}

/**
 * Collects the blocks of a text parsed in one or more pieces. `cursor` is the offset where the
 * source not yet covered by a block begins; what lies after the last block is the trailing text.
 */
export class BlockCollector {
  readonly blocks: PMNode[] = [];
  cursor = 0;
  /** Set when a node had no usable position: the text can only be shown whole. */
  broken = false;

  constructor(readonly text: string) {}

  /** Adds top-level nodes parsed from the text at `base`. Answers false when the text broke. */
  add(nodes: readonly RootContent[], base: Base = ORIGIN): boolean {
    const converter = new Converter(this.text, base);
    for (const node of nodes) {
      const start = node.position?.start.offset;
      const end = node.position?.end.offset;
      if (typeof start !== 'number' || typeof end !== 'number' || base.offset + start < this.cursor || end < start) {
        this.broken = true;
        return false;
      }
      const prefix = this.text.slice(this.cursor, base.offset + start);
      const block = isTocMarker(node) ? converter.raw(node, prefix, 'toc') : (converter.block(node, prefix) ?? converter.raw(node, prefix));
      this.blocks.push(block);
      this.cursor = base.offset + end;
    }
    return true;
  }

  /** Takes over blocks of an earlier document whose text is unchanged; `end` is where the last of them ends. */
  adopt(blocks: readonly PMNode[], end: number): void {
    this.blocks.push(...blocks);
    this.cursor = end;
  }

  /** The document of the blocks so far; the source after them is its trailing text. */
  document(trailing: string = this.text.slice(this.cursor)): PMNode {
    if (this.broken) return wholeTextBlock(this.text, 'missing-position');
    // A copy: a fragment keeps the array it is made from, and the collector goes on adding to its own.
    const blocks = this.blocks.length > 0 ? [...this.blocks] : [schema.nodes.paragraph.create()];
    return schema.nodes.doc.create({ trailing }, blocks);
  }
}
