// Writing the hybrid document back to Markdown. A top-level block whose text is what it was
// when it was built writes its exact source; only an edited block is regenerated from its
// content, so an edit never reformats the rest of the file. Blocks are immutable, so the text of
// each is remembered per block and a write after a keystroke costs one string join.
import type { Mark, Node as PMNode } from 'prosemirror-model';

const written = new WeakMap<PMNode, string>();

/** Whether a top-level block still holds the text it was built from. */
export function isUntouched(block: PMNode): boolean {
  return block.type.name === 'raw_block' || block.textContent === block.attrs.rawText;
}

/** The Markdown of one top-level block. */
export function blockText(block: PMNode): string {
  let text = written.get(block);
  if (text === undefined) {
    text = isUntouched(block) ? (block.attrs.rawSource as string) : regenerate(block);
    written.set(block, text);
  }
  return text;
}

/**
 * The whole text: each block after its prefix, then the trailing text. `pending` is text not yet
 * built into blocks (the rest of a long document still being added), which comes before the
 * trailing text.
 */
export function writeDocument(doc: PMNode, pending = ''): string {
  const parts: string[] = [];
  doc.forEach((block, _offset, index) => {
    const prefix = block.attrs.prefix as string;
    // A block the user made has no source before it: it goes on a line of its own after a
    // blank line, so that it stays a block of its own when the text is read again.
    parts.push(prefix === '' && index > 0 ? '\n\n' : prefix, blockText(block));
  });
  parts.push(pending, doc.attrs.trailing as string);
  return parts.join('');
}

/**
 * Two children of a quote or list item one after the other: a paragraph after a paragraph, a list
 * or a quote needs a blank line, or it would read as their continuation.
 */
function separator(before: PMNode, after: PMNode): string {
  return after.type.name === 'paragraph' && before.type.name !== 'heading' ? '\n\n' : '\n';
}

function joinChildren(node: PMNode): string {
  let text = '';
  let previous: PMNode | null = null;
  node.forEach((child) => {
    if (previous) text += separator(previous, child);
    text += regenerate(child);
    previous = child;
  });
  return text;
}

/** Every line after the first indented by `indent` (empty lines stay empty). */
function indentRest(text: string, indent: string): string {
  return text
    .split('\n')
    .map((line, i) => (i === 0 || line === '' ? line : indent + line))
    .join('\n');
}

/** A block's Markdown made from its content (children of quotes and lists always are). */
export function regenerate(node: PMNode): string {
  switch (node.type.name) {
    case 'heading':
      return `${'#'.repeat(node.attrs.level as number)} ${inlineText(node)}`;
    case 'paragraph':
      return inlineText(node);
    case 'blockquote':
      return joinChildren(node)
        .split('\n')
        .map((line) => (line === '' ? '>' : `> ${line}`))
        .join('\n');
    case 'bullet_list':
    case 'ordered_list': {
      const ordered = node.type.name === 'ordered_list';
      const items: string[] = [];
      let number = ordered ? (node.attrs.start as number) : 0;
      node.forEach((item) => {
        const marker = ordered ? `${number++}. ` : '- ';
        // Further lines line up under the item's text, so nested blocks stay inside the item.
        items.push(marker + indentRest(joinChildren(item), ' '.repeat(marker.length)));
      });
      return items.join('\n');
    }
    case 'list_item':
      return joinChildren(node);
    case 'raw_block':
      return node.attrs.rawSource as string;
    default:
      return node.textContent;
  }
}

/**
 * Inline code in a run of backticks longer than any inside it, padded with a space where the code
 * starts or ends with a backtick, or starts and ends with a space (which reading strips once).
 */
function codeSpan(text: string): string {
  const longest = Math.max(0, ...(text.match(/`+/g) ?? []).map((run) => run.length));
  const fence = '`'.repeat(longest + 1);
  const pad = text.startsWith('`') || text.endsWith('`') || (/^ .*[^ ].* $/s.test(text)) ? ' ' : '';
  return `${fence}${pad}${text}${pad}${fence}`;
}

/** A link's destination: in angle brackets when it holds what would end or break a plain one. */
function destination(href: string): string {
  return /[\s()<>\\]/.test(href) ? `<${href.replace(/[\\<>]/g, '\\$&')}>` : href;
}

/** Among marks that run equally long, the higher opens outside the lower. */
const NESTING: Readonly<Record<string, number>> = { strong: 0, em: 1, delete: 2, link: 3 };

function open(mark: Mark): string {
  switch (mark.type.name) {
    case 'strong':
      return '**';
    case 'em':
      return '*';
    case 'delete':
      return '~~';
    case 'link':
      return '[';
    default:
      return '';
  }
}

function close(mark: Mark): string {
  if (mark.type.name !== 'link') return open(mark);
  const { href, title } = mark.attrs as { href: string; title: string | null };
  return title != null ? `](${destination(href)} "${title.replace(/[\\"]/g, '\\$&')}")` : `](${destination(href)})`;
}

/**
 * The inline content as Markdown. Marks stay open across neighbouring texts that share them (bold
 * text with an italic word inside is one bold run); a mark that runs on longer opens outside one
 * that ends sooner; among equals a link is outermost, then strike-through, emphasis and strong.
 * Code is wrapped text by text, innermost.
 */
export function inlineText(node: PMNode): string {
  const children: PMNode[] = [];
  node.forEach((child) => void children.push(child));
  const runOf = (mark: Mark, from: number): number => {
    let end = from;
    while (end < children.length && mark.isInSet(children[end].marks)) end += 1;
    return end - from;
  };
  let out = '';
  const active: Mark[] = [];
  children.forEach((child, index) => {
    const marks = child.marks.filter((mark) => mark.type.name !== 'code');
    // Keep the open marks this text still carries, up to the first it does not.
    let keep = 0;
    while (keep < active.length && active[keep].isInSet(marks)) keep += 1;
    while (active.length > keep) out += close(active.pop()!);
    const opening = marks
      .filter((mark) => !mark.isInSet(active))
      .map((mark) => ({ mark, run: runOf(mark, index) }))
      .sort((a, b) => b.run - a.run || NESTING[b.mark.type.name] - NESTING[a.mark.type.name]);
    for (const { mark } of opening) {
      out += open(mark);
      active.push(mark);
    }
    const text = child.text ?? child.textContent;
    out += child.marks.some((mark) => mark.type.name === 'code') ? codeSpan(text) : escapeText(text, out === '' || out.endsWith('\n'));
  });
  while (active.length > 0) out += close(active.pop()!);
  return node.type.name === 'heading' ? out.replace(/(\s)(#+)$/, '$1\\$2') : out;
}

/** What would start a block of another kind at the start of a line. */
const LINE_START = /^(#{1,6}(?=\s|$)|>|[-+](?=\s|$)|\d{1,9}(?=[.)](?:\s|$))|=+\s*$|-+\s*$)/;

/** White space at the start of a line, which reading would drop or take for code: as references. */
function leadingSpace(line: string): string {
  return line.replace(/^[ \t]+/, (space) => space.replace(/[ \t]/g, (char) => (char === '\t' ? '&#9;' : '&#32;')));
}

/**
 * Text as Markdown that reads back as the same text: the characters that would start emphasis,
 * code, links, strike-through, HTML or an entity are escaped, and so is the start of a line that
 * would begin another kind of block; an empty line and white space that starts a line are written
 * as character references. An underscore inside a word is left alone.
 */
export function escapeText(text: string, atLineStart: boolean): string {
  let out = text.replace(/[\\`*[\]~]|_|<(?=[A-Za-z/!?])|&(?=#?\w+;)/g, (found, offset: number) => {
    if (found === '_' && /[\p{L}\p{N}]/u.test(text[offset - 1] ?? '') && /[\p{L}\p{N}]/u.test(text[offset + 1] ?? '')) return found;
    return `\\${found}`;
  });
  // An empty line would end the paragraph: its break is written as a reference.
  out = out.replace(/\n(?=\n)/g, '&#10;');
  out = out.replace(/(^|\n)([^\n]*)/g, (line, start: string, rest: string, offset: number) => {
    if (offset === 0 && start === '' && !atLineStart) return line;
    const escaped = leadingSpace(rest).replace(LINE_START, (lead) => (/^\d/.test(lead) ? `${lead}\\` : `\\${lead}`));
    return start + escaped;
  });
  return out;
}
