// The one Markdown parser of the front end: GitHub-flavoured Markdown (autolink literals,
// footnotes, strikethrough, tables, task lists), YAML front matter, dollar-delimited math and
// smart punctuation, built once. The last few results are kept, keyed by the exact text.
import type { Nodes, Root } from 'mdast';
import remarkFrontmatter from 'remark-frontmatter';
import remarkGfm from 'remark-gfm';
import remarkMath from 'remark-math';
import remarkParse from 'remark-parse';
import remarkSmartypants from 'remark-smartypants';
import { unified } from 'unified';

export type { Nodes, Root };

/** How many distinct texts the cache keeps. */
export const PARSE_CACHE_SIZE = 8;

let processor: ReturnType<typeof makeProcessor> | null = null;

function makeProcessor() {
  return unified().use(remarkParse).use(remarkGfm).use(remarkFrontmatter, ['yaml']).use(remarkMath).use(remarkSmartypants).freeze();
}

// A Map iterates in insertion order: the first key is the least recently used.
const cache = new Map<string, Root>();

/** Parses `text` without the cache; each call gives a fresh tree. */
export function parseUncached(text: string): Root {
  processor ??= makeProcessor();
  const tree = processor.parse(text);
  return processor.runSync(tree) as Root;
}

/** The transformed syntax tree of `text`. Shared with other callers: never change it. */
export function parseMarkdown(text: string): Root {
  const hit = cache.get(text);
  if (hit) {
    cache.delete(text);
    cache.set(text, hit);
    return hit;
  }
  const tree = parseUncached(text);
  cache.set(text, tree);
  if (cache.size > PARSE_CACHE_SIZE) cache.delete(cache.keys().next().value!);
  return tree;
}

/** The plain text of a node: its string value, else its children's texts joined, else "". */
export function plainText(node: Nodes): string {
  if ('value' in node && typeof node.value === 'string') return node.value;
  if ('children' in node) {
    let text = '';
    for (const child of node.children) text += plainText(child as Nodes);
    return text;
  }
  return '';
}
