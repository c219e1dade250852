// The hybrid document: the blocks that can be edited in place (paragraphs, headings, quotes,
// plain lists) and raw blocks for everything else. Every top-level block remembers the exact
// source it came from, so that a block the user did not touch is written back byte for byte.
//
// prefix    the source between the end of the previous top-level block and the start of this one
// rawSource the source slice of the block
// rawText   the block's plain text when it was built: a different text content means an edit
import { Schema, type NodeSpec } from 'prosemirror-model';
import { safeHref } from '../links';

const SOURCE_ATTRS = {
  prefix: { default: '' },
  rawSource: { default: '' },
  rawText: { default: '' },
} as const;

const heading = (level: number) => ({ tag: `h${level}`, attrs: { level } });

const nodes: Record<string, NodeSpec> = {
  doc: { content: 'block+', attrs: { trailing: { default: '' } } },
  paragraph: {
    group: 'block',
    content: 'inline*',
    attrs: SOURCE_ATTRS,
    parseDOM: [{ tag: 'p' }],
    toDOM: () => ['p', 0],
  },
  heading: {
    group: 'block',
    content: 'inline*',
    defining: true,
    attrs: { level: { default: 1 }, ...SOURCE_ATTRS },
    parseDOM: [1, 2, 3, 4, 5, 6].map(heading),
    toDOM: (node) => [`h${node.attrs.level}`, 0],
  },
  blockquote: {
    group: 'block',
    content: 'block+',
    defining: true,
    attrs: SOURCE_ATTRS,
    parseDOM: [{ tag: 'blockquote' }],
    toDOM: () => ['blockquote', 0],
  },
  bullet_list: {
    group: 'block',
    content: 'list_item+',
    attrs: SOURCE_ATTRS,
    parseDOM: [{ tag: 'ul' }],
    toDOM: () => ['ul', 0],
  },
  ordered_list: {
    group: 'block',
    content: 'list_item+',
    attrs: { ...SOURCE_ATTRS, start: { default: 1 } },
    parseDOM: [{ tag: 'ol', getAttrs: (dom) => ({ start: Number((dom as HTMLElement).getAttribute('start') ?? 1) || 1 }) }],
    toDOM: (node) => (node.attrs.start > 1 ? ['ol', { start: String(node.attrs.start) }, 0] : ['ol', 0]),
  },
  list_item: {
    content: 'paragraph block*',
    defining: true,
    attrs: { rawText: { default: '' } },
    parseDOM: [{ tag: 'li' }],
    toDOM: () => ['li', 0],
  },
  raw_block: {
    group: 'block',
    atom: true,
    selectable: true,
    attrs: { prefix: { default: '' }, rawSource: { default: '' }, mdastType: { default: 'unknown' }, sourceLine: { default: 1 } },
    toDOM: (node) => ['pre', { 'data-tl-raw-block': node.attrs.mdastType, contenteditable: 'false' }, ['code', node.attrs.rawSource]],
  },
  text: { group: 'inline' },
};

export const schema = new Schema({
  nodes,
  marks: {
    strong: { parseDOM: [{ tag: 'strong' }, { tag: 'b' }], toDOM: () => ['strong', 0] },
    em: { parseDOM: [{ tag: 'em' }, { tag: 'i' }], toDOM: () => ['em', 0] },
    code: { inclusive: false, parseDOM: [{ tag: 'code' }], toDOM: () => ['code', 0] },
    delete: { parseDOM: [{ tag: 's' }, { tag: 'del' }], toDOM: () => ['s', 0] },
    link: {
      inclusive: false,
      attrs: { href: { default: '' }, title: { default: null } },
      parseDOM: [
        {
          tag: 'a[href]',
          getAttrs: (dom) => ({ href: (dom as HTMLElement).getAttribute('href') ?? '', title: (dom as HTMLElement).getAttribute('title') }),
        },
      ],
      toDOM: (mark) => ['a', { href: safeHref(mark.attrs.href), rel: 'noreferrer', ...(mark.attrs.title != null ? { title: mark.attrs.title } : {}) }, 0],
    },
  },
});

export type BlockType = 'paragraph' | 'heading' | 'blockquote' | 'bullet_list' | 'ordered_list' | 'raw_block';
