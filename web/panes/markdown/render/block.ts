// The renderer of one protected block: its source parsed on its own, grouped into plain nodes
// and smart blocks, and rendered. HTML blocks, and sources the parser rejects, show as text.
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

/** Renders `source`, a block of the given syntax-tree type. */
export function renderBlock(source: string, mdastType: string, context: RenderContext | null, onTaskToggle: TaskToggle | null = null): RenderedBlock {
  const scope = new Scope();
  const done = (dom: HTMLElement): RenderedBlock => ({ dom, destroy: () => scope.dispose() });
  if (mdastType === 'html') return done(rawText(source, 'html'));
  // References need the definitions: they are parsed after the block's own source and not shown.
  const definitions = source.includes('[') ? (context?.definitions?.() ?? '') : '';
  let tree: Root;
  try {
    tree = parseMarkdown(definitions ? `${source}\n\n${definitions}` : source);
  } catch {
    return done(rawText(source, mdastType));
  }
  const own = definitions ? tree.children.filter((node) => (node.position?.start.offset ?? 0) < source.length) : tree.children;
  const renderer = new Renderer(tree, context, onTaskToggle, scope, definitions ? source.length : 0);
  const container = h('div', { class: 'tl-pm-protected-markdown' });
  for (const group of groupNodes(own)) {
    if (group.kind === 'plain') container.append(...renderer.nodes(group.nodes));
    else container.append(smartView(group.hit, renderer));
  }
  return done(container);
}
