// Rendering the nodes of one parsed source: headings with their anchors, paragraphs, lists with
// task boxes, tables, quotes, links, images, code, diagrams and math. Raw HTML is never
// rendered: an inline tag is dropped and only the text around it shows.
import GithubSlugger, { slug } from 'github-slugger';
import type { Definition, Heading, List, ListItem, Nodes, Root, RootContent, Table } from 'mdast';
import { plainText } from '../parser';
import { codeView } from './code';
import { presentContext, type RenderContext, type TaskToggle } from './context';
import { diagramCode, isDiagramFence } from './diagramSource';
import { diagramView } from './diagram';
import { h } from './dom';
import { imageView } from './image';
import { linkView, scrollToAnchor } from './link';
import { mathView } from './math';
import type { Scope } from './scope';
import type { NodeRenderer } from './smartViews';
import { tocView } from './toc';

/** The slug of every heading of a tree, in document order (nested headings included). */
export function headingSlugs(tree: Root): Map<Heading, string> {
  const slugger = new GithubSlugger();
  const slugs = new Map<Heading, string>();
  const visit = (node: Nodes) => {
    if (node.type === 'heading') slugs.set(node, slugger.slug(plainText(node)));
    if ('children' in node) for (const child of node.children) visit(child as Nodes);
  };
  visit(tree);
  return slugs;
}

/**
 * Footnote numbers: the top-level definitions in order; a repeated identifier keeps its first
 * number. Only definitions from offset `from` on count when that leaves any (the document's own
 * definitions, parsed after a block's source).
 */
export function footnoteNumbers(tree: Root, from = 0): Map<string, number> {
  const numbers = new Map<string, number>();
  const counted = tree.children.filter((node) => (node.position?.start.offset ?? 0) >= from);
  for (const node of counted.some((node) => node.type === 'footnoteDefinition') ? counted : tree.children) {
    if (node.type === 'footnoteDefinition' && !numbers.has(node.identifier)) numbers.set(node.identifier, numbers.size + 1);
  }
  return numbers;
}

function definitions(tree: Root): Map<string, Definition> {
  const found = new Map<string, Definition>();
  for (const node of tree.children) if (node.type === 'definition' && !found.has(node.identifier)) found.set(node.identifier, node);
  return found;
}

const HEADING_TAGS = ['h1', 'h2', 'h3', 'h4', 'h5', 'h6'] as const;

const isTask = (item: ListItem) => typeof item.checked === 'boolean';

export class Renderer implements NodeRenderer {
  private readonly slugs: Map<Heading, string>;
  private readonly footnotes: Map<string, number>;
  private readonly links: Map<string, Definition>;
  private readonly context: RenderContext | null;

  constructor(
    tree: Root,
    context: RenderContext | null,
    private readonly onTaskToggle: TaskToggle | null,
    private readonly scope: Scope,
    /** Where the document's definitions start in the parsed text, when they were added after the source. */
    definitionsFrom = 0,
  ) {
    this.context = presentContext(context);
    this.slugs = headingSlugs(tree);
    this.footnotes = footnoteNumbers(tree, definitionsFrom);
    this.links = definitions(tree);
  }

  nodes(nodes: readonly (RootContent | Nodes)[]): Node[] {
    const out: Node[] = [];
    for (const node of nodes) {
      const view = this.node(node);
      if (view) out.push(view);
    }
    return out;
  }

  inline(nodes: readonly (RootContent | Nodes)[]): Node[] {
    return this.nodes(nodes);
  }

  private children(node: Nodes): Node[] {
    return 'children' in node ? this.nodes(node.children as RootContent[]) : [];
  }

  private linkContext() {
    return this.context ? { documentPath: this.context.documentPath, onOpenPath: (path: string) => this.context!.onOpenPath(path) } : null;
  }

  node(node: RootContent | Nodes): Node | null {
    switch (node.type) {
      case 'heading':
        return this.heading(node);
      case 'paragraph':
        if (plainText(node).trim().toLowerCase() === '[toc]') return tocView(this.context?.sourceHeadings() ?? []);
        return h('p', null, ...this.children(node));
      case 'text':
        return document.createTextNode(node.value);
      case 'strong':
        return h('strong', null, ...this.children(node));
      case 'emphasis':
        return h('em', null, ...this.children(node));
      case 'delete':
        return h('del', null, ...this.children(node));
      case 'inlineCode':
        return h('code', null, node.value);
      case 'break':
        return h('br');
      case 'link': {
        const link = linkView(node.url, node.title, this.linkContext());
        link.append(...this.children(node));
        return link;
      }
      case 'linkReference': {
        const definition = this.links.get(node.identifier);
        if (!definition) return h('span', null, ...this.children(node));
        const link = linkView(definition.url, definition.title, this.linkContext());
        link.append(...this.children(node));
        return link;
      }
      case 'image':
        return imageView(node, this.context?.documentPath ?? null, this.scope);
      case 'imageReference': {
        const definition = this.links.get(node.identifier);
        return definition ? imageView({ type: 'image', url: definition.url, title: definition.title, alt: node.alt }, this.context?.documentPath ?? null, this.scope) : null;
      }
      case 'footnoteReference': {
        const number = this.footnotes.get(node.identifier);
        const link = h('a', { href: `#fn-${node.identifier}` }, number === undefined ? '[?]' : `[${number}]`);
        link.addEventListener('click', (event) => {
          event.preventDefault();
          scrollToAnchor(link, `fn-${node.identifier}`);
        });
        return h('sup', { id: `fnref-${node.identifier}` }, link);
      }
      case 'footnoteDefinition': {
        // Shown where it stands, so that it can be seen and its references land somewhere.
        const number = this.footnotes.get(node.identifier);
        return h('div', { class: 'tl-md-footnote', id: `fn-${node.identifier}` }, h('sup', null, number === undefined ? (node.label ?? node.identifier) : String(number)), ...this.children(node));
      }
      case 'thematicBreak':
        return h('hr');
      case 'blockquote':
        return h('blockquote', null, ...this.children(node));
      case 'list':
        return this.list(node);
      case 'listItem':
        return this.item(node);
      case 'code':
        return node.lang && isDiagramFence(node.lang) ? diagramView(diagramCode(node.lang, node.value), this.scope) : codeView(node.value, node.lang, this.scope);
      case 'table':
        return this.table(node);
      case 'math':
        return mathView(node.value, true, this.scope);
      case 'inlineMath':
        return mathView(node.value, false, this.scope);
      default:
        // Raw HTML, front matter, link definitions: nothing.
        return null;
    }
  }

  private heading(node: Heading): HTMLElement {
    const id = this.slugs.get(node) ?? slug(plainText(node));
    const depth = Math.min(6, Math.max(1, node.depth));
    const anchor = h('a', { class: 'tl-md-anchor', href: `#${id}`, 'aria-label': 'Link to this section' }, '#');
    anchor.addEventListener('click', (event) => {
      event.preventDefault();
      scrollToAnchor(anchor, id);
    });
    return h(HEADING_TAGS[depth - 1], { id, class: `tl-md-heading tl-md-h${depth}` }, ...this.children(node), anchor);
  }

  private list(node: List): HTMLElement {
    const tasks = node.children.some(isTask);
    const tight = node.spread !== true && node.children.every((item) => item.spread !== true);
    const className = [tasks ? 'tl-md-tasks' : node.ordered ? 'tl-md-ol' : 'tl-md-ul', tight ? 'tl-md-tight' : ''].join(' ').trim();
    const start = node.ordered && typeof node.start === 'number' && node.start !== 1 ? node.start : null;
    return h(node.ordered && !tasks ? 'ol' : 'ul', { class: className, start }, ...this.nodes(node.children));
  }

  private item(node: ListItem): HTMLElement {
    if (!isTask(node)) return h('li', null, ...this.children(node));
    const box = h('input', {
      type: 'checkbox',
      checked: node.checked === true,
      disabled: !this.onTaskToggle,
      'aria-label': node.checked ? 'Completed task' : 'Incomplete task',
    });
    box.addEventListener('change', () => this.onTaskToggle?.(node, box.checked));
    return h('li', { class: 'tl-md-task', 'data-tl-checked': String(node.checked) }, box, h('div', null, ...this.children(node)));
  }

  private table(node: Table): HTMLElement {
    const align = node.align ?? [];
    const rows = node.children.map((row, index) =>
      h('tr', null, ...row.children.map((cell, column) => h(index === 0 ? 'th' : 'td', { style: `text-align: ${align[column] ?? 'left'}` }, ...this.children(cell)))),
    );
    return h('div', { class: 'tl-md-table-scroll' }, h('table', null, h('tbody', null, ...rows)));
  }
}
