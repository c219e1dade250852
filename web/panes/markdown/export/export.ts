// Markdown out of the app: a standalone HTML page, the HTML of its body, and plain text. The
// page is made by the same Markdown reading as the rendered view (GitHub-flavoured Markdown,
// front matter, math, smart punctuation); raw HTML in the Markdown is left out.
import { toHtml } from 'hast-util-to-html';
import type { Root as HastRoot } from 'hast';
import remarkFrontmatter from 'remark-frontmatter';
import remarkGfm from 'remark-gfm';
import remarkMath from 'remark-math';
import remarkParse from 'remark-parse';
import remarkRehype from 'remark-rehype';
import remarkSmartypants from 'remark-smartypants';
import { unified } from 'unified';
import { parseMarkdown, plainText, type Nodes } from '../parser';

let processor: ReturnType<typeof makeProcessor> | null = null;

function makeProcessor() {
  return unified().use(remarkParse).use(remarkGfm).use(remarkFrontmatter, ['yaml']).use(remarkMath).use(remarkSmartypants).use(remarkRehype).freeze();
}

/** The style sheet of an exported page: a readable column, in the reader's light or dark scheme. */
export const PAGE_STYLE = `:root { color-scheme: light dark; }
body { max-width: 44rem; margin: 3rem auto; padding: 0 1.25rem; font: 18px Georgia, "Times New Roman", serif; line-height: 1.7; color: #1a1a1a; }
h1, h2, h3, h4 { font-family: system-ui, sans-serif; line-height: 1.25; }
pre { background: #f4f1ea; padding: 1rem; border-radius: 6px; overflow: auto; }
code { font-family: ui-monospace, "SFMono-Regular", Menlo, monospace; font-size: 0.9em; }
pre code { font-size: 0.85em; }
blockquote { margin: 1.2em 0; padding-left: 1em; border-left: 3px solid #c9bfa9; color: #4a4438; }
table { border-collapse: collapse; }
th, td { border: 1px solid #d8d0c0; padding: 0.4em 0.7em; }
img { max-width: 100%; height: auto; }
a { color: #8f4d2e; }
@media (prefers-color-scheme: dark) {
  body { background: #1a1a1a; color: #e7e2d8; }
  pre { background: #26241f; }
  a { color: #d98a5e; }
}`;

/** The HTML of the document's body. */
export function markdownToHtmlFragment(text: string): string {
  processor ??= makeProcessor();
  const tree = processor.runSync(processor.parse(text)) as HastRoot;
  return toHtml(tree);
}

function escapeTitle(title: string): string {
  return title.replace(/[&<>"]/g, (char) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[char]!);
}

/** A complete HTML page of the document, titled `title`. */
export function markdownToHtml(text: string, title = 'Document'): string {
  return [
    '<!doctype html>',
    '<html lang="en">',
    '<head>',
    '<meta charset="utf-8">',
    '<meta name="viewport" content="width=device-width, initial-scale=1">',
    `<title>${escapeTitle(title)}</title>`,
    `<style>${PAGE_STYLE}</style>`,
    '</head>',
    '<body>',
    markdownToHtmlFragment(text),
    '</body>',
    '</html>',
    '',
  ].join('\n');
}

/** Blocks that hold blocks: their parts go on lines of their own. */
const CONTAINERS = new Set(['blockquote', 'list', 'listItem', 'table', 'footnoteDefinition']);
/** Blocks that are not the document's text: front matter and raw HTML (which the HTML export leaves out too). */
const LEFT_OUT = new Set(['yaml', 'html']);

function blockText(node: Nodes): string {
  if (LEFT_OUT.has(node.type)) return '';
  if (node.type === 'tableRow') return node.children.map((cell) => plainText(cell).trim()).join('\t');
  if (CONTAINERS.has(node.type) && 'children' in node) {
    return (node.children as Nodes[])
      .map(blockText)
      .filter((part) => part.trim() !== '')
      .join('\n');
  }
  return plainText(node);
}

/**
 * The document as plain text: each top-level block's text, with a blank line between blocks; the
 * items of a list, the paragraphs of a quote and the rows of a table (cells split by tabs) each on
 * a line of their own.
 */
export function markdownToPlainText(text: string): string {
  const blocks = parseMarkdown(text)
    .children.map((node) => blockText(node).trim())
    .filter((block) => block !== '');
  return `${blocks.join('\n\n')}\n`;
}
