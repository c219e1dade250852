// The headings of a whole Markdown text: for the table of contents (with the slugs the renderer
// gives them) and for the outline of the source (with their lines).
import { parseMarkdown, plainText } from '../parser';
import type { SourceHeading } from '../render/context';
import { headingSlugs } from '../render/nodes';

/** The top-level headings of depth 1 to 3, each with its slug among all headings; none when the text cannot be parsed. */
export function sourceHeadings(text: string): SourceHeading[] {
  try {
    const tree = parseMarkdown(text);
    const slugs = headingSlugs(tree);
    const out: SourceHeading[] = [];
    for (const node of tree.children) {
      if (node.type === 'heading' && node.depth <= 3) out.push({ depth: node.depth, text: plainText(node), id: slugs.get(node)! });
    }
    return out;
  } catch {
    return [];
  }
}

export interface OutlineEntry {
  depth: number;
  text: string;
  line: number;
}

/** The top-level headings with their start lines. */
export function headingOutline(text: string): OutlineEntry[] {
  try {
    const out: OutlineEntry[] = [];
    for (const node of parseMarkdown(text).children) {
      const line = node.position?.start.line;
      if (node.type === 'heading' && typeof line === 'number') out.push({ depth: node.depth, text: plainText(node), line });
    }
    return out;
  } catch {
    return [];
  }
}
