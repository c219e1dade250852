// The renderer of one protected block: its source parsed on its own, grouped into plain nodes
// and smart blocks, and rendered. HTML blocks, and sources the parser rejects, show as text.
import type { RootContent } from 'mdast';
import { parseMarkdown, type Root } from '../parser';
import { groupNodes } from '../smart/grouping';
import type { RenderContext, TaskToggle } from './context';
import { h } from './dom';
import { Renderer } from './nodes';
import { Scope } from './scope';
import { smartView } from './smartViews';

export interface RenderedBlock {
  dom: HTMLElement;
  /** Stops late work and releases what the view holds. */
  destroy(): void;
}

function rawText(source: string, mdastType: string): HTMLElement {
  return h('pre', { 'data-tl-raw-block': mdastType }, h('code', null, source));
}

/** A block's source already parsed: its node, and where the source starts in the node's offsets. */
export interface Parsed {
  node: RootContent;
  offset: number;
}

/** The nodes of the block and the tree they stand in (with the document's definitions after them). */
function parse(source: string, context: RenderContext | null, parsed: Parsed | undefined): { tree: Root; own: RootContent[]; definitionsFrom: number; offset: number } {
  // References need the definitions: they are parsed after the block's own source and not shown.
  const definitions = source.includes('[') ? (context?.definitions?.() ?? '') : '';
  if (parsed) {
    const extra = definitions ? parseMarkdown(definitions).children : [];
    // The definitions' offsets count from where the block's source ends.
    const from = parsed.offset + source.length;
    const shifted = extra.map((node) => ({ ...node, position: node.position && { start: { ...node.position.start, offset: (node.position.start.offset ?? 0) + from }, end: node.position.end } })) as RootContent[];
    return { tree: { type: 'root', children: [parsed.node, ...shifted] }, own: [parsed.node], definitionsFrom: from, offset: parsed.offset };
  }
  const tree = parseMarkdown(definitions ? `${source}\n\n${definitions}` : source);
  const own = definitions ? tree.children.filter((node) => (node.position?.start.offset ?? 0) < source.length) : tree.children;
  return { tree, own, definitionsFrom: definitions ? source.length : 0, offset: 0 };
}

/**
 * Renders `source`, a block of the given syntax-tree type. A block whose source was parsed with
 * its document comes with that node (`parsed`) and is not parsed again.
 */
export function renderBlock(source: string, mdastType: string, context: RenderContext | null, onTaskToggle: TaskToggle | null = null, parsed?: Parsed): RenderedBlock {
  const scope = new Scope();
  const done = (dom: HTMLElement): RenderedBlock => ({ dom, destroy: () => scope.dispose() });
  if (mdastType === 'html') return done(rawText(source, 'html'));
  let read: ReturnType<typeof parse>;
  try {
    read = parse(source, context, parsed);
  } catch {
    return done(rawText(source, mdastType));
  }
  const { tree, own, definitionsFrom, offset } = read;
  // Task items tell their place in the block's own source.
  const toggle: TaskToggle | null = onTaskToggle && (offset === 0 ? onTaskToggle : (item, checked) => onTaskToggle(item, checked, offset));
  const renderer = new Renderer(tree, context, toggle, scope, definitionsFrom);
  const container = h('div', { class: 'tl-pm-protected-markdown' });
  for (const group of groupNodes(own)) {
    if (group.kind === 'plain') container.append(...renderer.nodes(group.nodes));
    else container.append(smartView(group.hit, renderer));
  }
  return done(container);
}
