// Source formatting used by the "Format source" action and by format-on-save.
import type { SourceLanguage } from './language';

/** Elements that never take a closing tag, so they never open a level. */
export const VOID_ELEMENTS: ReadonlySet<string> = new Set([
  'area',
  'base',
  'br',
  'col',
  'embed',
  'hr',
  'img',
  'input',
  'link',
  'meta',
  'param',
  'source',
  'track',
  'wbr',
]);

/** Elements whose content is raw text: a "<" inside them starts no tag. */
const RAW_TEXT_ELEMENTS: ReadonlySet<string> = new Set(['script', 'style']);

const INDENT = '  ';

export function normalizeLineEndings(text: string): string {
  return text.replace(/\r\n?/g, '\n');
}

/**
 * Comments, CDATA sections, declarations, processing instructions and tags
 * (quoted attribute values may hold ">").
 */
export const MARKUP_PATTERN =
  /<!--[\s\S]*?(?:-->|$)|<!\[CDATA\[[\s\S]*?(?:\]\]>|$)|<![^>]*>?|<\?[\s\S]*?(?:\?>|$)|<\/?[A-Za-z][^\s/>]*(?:"[^"]*"|'[^']*'|[^'">])*>/g;

export interface MarkupPiece {
  kind: 'markup' | 'text';
  text: string;
  from: number;
  to: number;
}

/** The name of a tag piece in lower case, or "" for comments, declarations and text. */
export function tagName(piece: string): string {
  const match = /^<\/?([A-Za-z][^\s/>]*)/.exec(piece);
  return match ? match[1].toLowerCase() : '';
}

export function isClosingTag(piece: string): boolean {
  return /^<\/[A-Za-z]/.test(piece);
}

export function isSelfClosing(piece: string): boolean {
  return /\/\s*>$/.test(piece);
}

/** Splits markup into its pieces; the content of script and style elements stays one text piece. */
export function splitMarkup(text: string): MarkupPiece[] {
  const pieces: MarkupPiece[] = [];
  const pattern = new RegExp(MARKUP_PATTERN.source, 'g');
  let last = 0;
  let match: RegExpExecArray | null;
  while ((match = pattern.exec(text)) !== null) {
    if (match[0].length === 0) {
      pattern.lastIndex += 1;
      continue;
    }
    if (match.index > last) pieces.push({ kind: 'text', text: text.slice(last, match.index), from: last, to: match.index });
    const piece = match[0];
    const end = match.index + piece.length;
    pieces.push({ kind: 'markup', text: piece, from: match.index, to: end });
    last = end;
    const name = tagName(piece);
    if (RAW_TEXT_ELEMENTS.has(name) && !isClosingTag(piece) && !isSelfClosing(piece)) {
      const close = new RegExp(`</${name}\\s*>`, 'ig');
      close.lastIndex = end;
      const found = close.exec(text);
      const stop = found ? found.index : text.length;
      if (stop > end) pieces.push({ kind: 'text', text: text.slice(end, stop), from: end, to: stop });
      last = stop;
      pattern.lastIndex = stop;
    }
  }
  if (last < text.length) pieces.push({ kind: 'text', text: text.slice(last), from: last, to: text.length });
  return pieces;
}

/** Whether a markup piece opens a nesting level. */
function opensLevel(piece: string): boolean {
  const name = tagName(piece);
  if (!name || isClosingTag(piece)) return false;
  return !VOID_ELEMENTS.has(name) && !isSelfClosing(piece);
}

/** Re-indents HTML: one piece per line, two spaces per nesting level. */
export function formatHtmlSource(text: string): string {
  const pieces = splitMarkup(normalizeLineEndings(text))
    .map((piece) => ({ ...piece, text: piece.text.trim() }))
    .filter((piece) => piece.text.length > 0);
  const lines: string[] = [];
  let depth = 0;
  for (let i = 0; i < pieces.length; i += 1) {
    const piece = pieces[i];
    const pad = INDENT.repeat(depth);
    if (piece.kind === 'text') {
      lines.push(pad + piece.text);
      continue;
    }
    if (isClosingTag(piece.text)) {
      depth = Math.max(0, depth - 1);
      lines.push(INDENT.repeat(depth) + piece.text);
      continue;
    }
    const inner = pieces[i + 1];
    const close = pieces[i + 2];
    const name = tagName(piece.text);
    if (
      name &&
      opensLevel(piece.text) &&
      inner?.kind === 'text' &&
      close?.kind === 'markup' &&
      isClosingTag(close.text) &&
      tagName(close.text) === name
    ) {
      lines.push(pad + piece.text + inner.text + close.text);
      i += 2;
      continue;
    }
    lines.push(pad + piece.text);
    if (opensLevel(piece.text)) depth += 1;
  }
  return lines.join('\n') + '\n';
}

/** Tidies whitespace: LF line endings, no trailing blanks, exactly one final line break. */
export function formatPlainSource(text: string): string {
  const lines = normalizeLineEndings(text)
    .split('\n')
    .map((line) => line.replace(/[ \t]+$/, ''));
  return lines.join('\n').replace(/\n+$/, '') + '\n';
}

export function formatSource(language: SourceLanguage, text: string): string {
  return language === 'html' ? formatHtmlSource(text) : formatPlainSource(text);
}
