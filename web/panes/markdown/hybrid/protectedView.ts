// The view of a raw block in the hybrid editor: its source rendered, never edited in place. The
// container keeps every event and DOM change away from the editor; a double-click shows the
// block's source line, and ticking a task box rewrites the block's source.
import type { ListItem } from 'mdast';
import type { Node as PMNode } from 'prosemirror-model';
import type { EditorView, NodeView } from 'prosemirror-view';
import { renderBlock, type RenderedBlock } from '../render/block';
import type { RenderContext } from '../render/context';
import { parsedBlock } from './convert';
import { toggleTask } from './task';

export const PROTECTED_TOOLTIP = 'Double-click to edit this block in source';

/** Elements that keep their own clicks: a double-click on them shows no source. */
export const INTERACTIVE = 'a, button, input, select, textarea, [role="button"]';

export class ProtectedBlockView implements NodeView {
  readonly dom: HTMLElement;
  private rendered: RenderedBlock | null = null;

  constructor(
    private node: PMNode,
    private readonly view: EditorView,
    private readonly getPos: () => number | undefined,
    private readonly context: RenderContext,
  ) {
    this.dom = document.createElement('div');
    this.dom.className = 'tl-pm-protected-block';
    this.dom.setAttribute('contenteditable', 'false');
    this.dom.title = PROTECTED_TOOLTIP;
    this.dom.addEventListener('dblclick', (event) => {
      if ((event.target as Element | null)?.closest?.(INTERACTIVE)) return;
      const line = this.node.attrs.sourceLine as number;
      if (Number.isFinite(line) && line > 0) context.onSourceJump(line);
    });
    this.mark();
    this.render();
  }

  private mark(): void {
    this.dom.setAttribute('data-tl-protected-block', this.node.attrs.mdastType as string);
    this.dom.setAttribute('data-tl-source-line', String(this.node.attrs.sourceLine));
  }

  private render(): void {
    this.rendered?.destroy();
    this.rendered = renderBlock(
      this.node.attrs.rawSource as string,
      this.node.attrs.mdastType as string,
      this.context,
      (item, checked, offset = 0) => this.toggle(item, checked, offset),
      parsedBlock(this.node),
    );
    this.dom.replaceChildren(this.rendered.dom);
  }

  private toggle(item: ListItem, checked: boolean, offset: number): void {
    const pos = this.getPos();
    const start = item.position?.start.offset;
    if (pos === undefined || typeof start !== 'number') return;
    const source = toggleTask(this.node.attrs.rawSource as string, start - offset, checked);
    if (source === null) return;
    this.view.dispatch(this.view.state.tr.setNodeMarkup(pos, undefined, { ...this.node.attrs, rawSource: source }));
  }

  update(node: PMNode): boolean {
    if (node.type !== this.node.type) return false;
    const before = this.node;
    this.node = node;
    if (node.attrs.rawSource !== before.attrs.rawSource || node.attrs.mdastType !== before.attrs.mdastType) this.render();
    this.mark();
    return true;
  }

  /** The editor never handles an event inside the block. */
  stopEvent(): boolean {
    return true;
  }

  /** Nor reads back what changes inside it. */
  ignoreMutation(): boolean {
    return true;
  }

  destroy(): void {
    this.rendered?.destroy();
    this.rendered = null;
  }
}
