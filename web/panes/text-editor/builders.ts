// Text builders shared by the key bindings, the toolbars and image paste.
import type { SourceLanguage } from './language';

export interface TextEdit {
  text: string;
  from: number;
  to: number;
}

/**
 * Wraps the selection [from, to) of `text` in `before` and `after`. White space
 * at either end of the selection stays outside the markers, and the result
 * selects exactly the wrapped core; an empty (or blank) selection becomes the
 * two markers with the caret between them.
 */
export function applyInlineWrap(text: string, from: number, to: number, before: string, after: string): TextEdit {
  const selected = text.slice(from, to);
  const core = selected.trim();
  if (core.length === 0) {
    const next = text.slice(0, from) + before + after + text.slice(to);
    const caret = from + before.length;
    return { text: next, from: caret, to: caret };
  }
  const lead = selected.slice(0, selected.length - selected.trimStart().length);
  const trail = selected.slice(selected.trimEnd().length);
  const next = text.slice(0, from) + lead + before + core + after + trail + text.slice(to);
  const start = from + lead.length + before.length;
  return { text: next, from: start, to: start + core.length };
}

/** The Markdown of a link ("[") or an image ("!["), with the address as text when no text is given. */
export function buildMarkdownLink(prefix: '[' | '![', text: string, address: string): string {
  const target = address.trim();
  const shown = text.trim() || target || (prefix === '![' ? 'image' : 'link');
  return `${prefix}${shown}](${target})`;
}

function escapeAttribute(value: string): string {
  return value.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;');
}

/** The source that embeds an image at `url` in the given language. */
export function buildImageEmbed(language: SourceLanguage, url: string, alt = ''): string {
  if (language === 'html') return `<img src="${escapeAttribute(url)}" alt="${escapeAttribute(alt)}" />`;
  if (language === 'markdown') return `![${alt}](${url})`;
  return url;
}
