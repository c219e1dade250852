// The hybrid editor: the document shown rendered, plain blocks edited in place, every other
// block a protected view. Each change is written back to the whole text at once; text from
// outside rebuilds the document, reusing the blocks it did not touch. A long text shows its
// first screen at once and the rest is added a piece at a time.
import { baseKeymap } from 'prosemirror-commands';
import { history, redo, undo } from 'prosemirror-history';
import { keymap } from 'prosemirror-keymap';
import { Fragment, Slice, type Node as PMNode } from 'prosemirror-model';
import { EditorState, Plugin, Selection, type Transaction } from 'prosemirror-state';
import { EditorView } from 'prosemirror-view';
import { followLink, isFollowClick } from '../links';
import type { RenderContext } from '../render/context';
import { buildDocument, countLines, ProgressiveBuild, rebuildDocument } from './build';
import { marginSelect } from './margin';
import { looksLikeMarkdown } from './paste';
import { ProtectedBlockView } from './protectedView';
import { schema } from './schema';
import { blockText, writeDocument } from './write';

/** Texts longer than this show their first piece at once and the rest after it. */
export const PROGRESSIVE_CHARS = 32 * 1024;
/** The first piece of a long text: a little more than a screen. */
export const FIRST_PIECE_CHARS = 6 * 1024;
/** Each later piece: small enough that the window answers keys and paints between two pieces. */
export const LATER_PIECE_CHARS = 16 * 1024;

/** Marks the transactions that add the blocks of a long text as they are parsed. */
const APPENDING = 'tl-md-append';

export interface HybridEditorOptions {
  context: RenderContext;
  /** The document changed: its whole text. */
  onChange(text: string): void;
  /** Runs after each change of the document (the search runs again). */
  afterChange?(): void;
  /** Runs once the first document is built, before its view is made. */
  onBuilt?(): void;
}

const definitionSources = new WeakMap<PMNode, string>();

/** The sources of the document's link and footnote definitions, in order. */
export function documentDefinitions(doc: PMNode): string {
  let sources = definitionSources.get(doc);
  if (sources === undefined) {
    const found: string[] = [];
    doc.forEach((block) => {
      const type = block.attrs.mdastType;
      if (type === 'definition' || type === 'footnoteDefinition') found.push(block.attrs.rawSource as string);
    });
    sources = found.join('\n\n');
    definitionSources.set(doc, sources);
  }
  return sources;
}

/** The 1-based line where the top-level block at `pos` starts in the written text. */
export function lineOfBlock(doc: PMNode, pos: number): number {
  let lines = 1;
  let found = 1;
  doc.forEach((block, offset, index) => {
    if (offset > pos) return;
    const prefix = block.attrs.prefix as string;
    lines += countLines(prefix === '' && index > 0 ? '\n\n' : prefix);
    if (offset === pos) found = lines;
    lines += countLines(blockText(block));
  });
  return found;
}

export class HybridEditor {
  readonly view: EditorView;
  /** The text the document writes back. */
  private written: string;
  private composing = false;
  private destroyed = false;
  private loading: { cancel(): void } | null = null;

  constructor(
    place: HTMLElement,
    text: string,
    private readonly options: HybridEditorOptions,
  ) {
    this.written = text;
    const progressive = text.length > PROGRESSIVE_CHARS ? new ProgressiveBuild(text) : null;
    const doc = progressive ? progressive.first(FIRST_PIECE_CHARS) : buildDocument(text);
    options.onBuilt?.();
    this.view = new EditorView(place, {
      state: this.createState(doc),
      dispatchTransaction: (tr) => this.dispatch(tr),
      attributes: { 'aria-label': 'Markdown Hybrid editor', class: 'tl-md-hybrid', 'data-tl-markdown-root': '', spellcheck: 'true' },
    });
    if (progressive && !progressive.done) this.loadRest(progressive);
  }

  private plugins(): Plugin[] {
    const context = this.options.context;
    const self = this;
    return [
      history(),
      keymap({ 'Mod-z': undo, 'Mod-y': redo, 'Mod-Shift-z': redo }),
      keymap(baseKeymap),
      new Plugin({
        props: {
          nodeViews: {
            raw_block: (node, view, getPos) =>
              new ProtectedBlockView(node, view, getPos, {
                ...context,
                definitions: () => documentDefinitions(view.state.doc),
                // The line the block starts on now: edits above it move it.
                onSourceJump: () => {
                  const pos = getPos();
                  if (pos !== undefined) context.onSourceJump(lineOfBlock(view.state.doc, pos));
                },
              }),
          },
          handlePaste: (view, event) => self.paste(view, event),
          handleClick: (view, pos, event) => self.click(view, pos, event),
          handleDOMEvents: {
            mousedown: (view, event) => marginSelect(view, event, view.dom),
            compositionstart: () => {
              self.composing = true;
              return false;
            },
            compositionend: () => {
              self.composing = false;
              queueMicrotask(() => {
                if (!self.destroyed) self.report();
              });
              return false;
            },
            click: (_view, event) => {
              // Links in text being edited never navigate the page.
              if ((event.target as Element | null)?.closest?.('a')) event.preventDefault();
              return false;
            },
          },
        },
      }),
    ];
  }

  private createState(doc: PMNode): EditorState {
    return EditorState.create({ doc, plugins: this.plugins() });
  }

  private dispatch(tr: Transaction): void {
    if (this.destroyed) return;
    this.view.updateState(this.view.state.apply(tr));
    if (!tr.docChanged || tr.getMeta(APPENDING)) return;
    if (this.composing || this.view.composing) return;
    this.report();
  }

  private report(): void {
    const text = writeDocument(this.view.state.doc);
    if (text === this.written) return;
    this.written = text;
    this.options.onChange(text);
    this.options.afterChange?.();
  }

  /** Ctrl-click on a link in editable text follows it. */
  private click(view: EditorView, pos: number, event: MouseEvent): boolean {
    if (!isFollowClick(event)) return false;
    const $pos = view.state.doc.resolve(pos);
    const link = [...$pos.marks(), ...($pos.nodeAfter?.marks ?? [])].find((mark) => mark.type === schema.marks.link);
    if (!link) return false;
    const { documentPath, onOpenPath } = this.options.context;
    void followLink(link.attrs.href as string, { documentPath, onOpenPath });
    return true;
  }

  /** Markdown on the clipboard becomes blocks; into an empty editor, the whole document. */
  private paste(view: EditorView, event: ClipboardEvent): boolean {
    const text = event.clipboardData?.getData('text/plain') ?? '';
    if (text === '' || !looksLikeMarkdown(text)) return false;
    const pasted = buildDocument(text);
    const { doc } = view.state;
    const empty = doc.childCount === 1 && doc.firstChild!.type === schema.nodes.paragraph && doc.firstChild!.content.size === 0;
    let tr = view.state.tr;
    if (empty) {
      tr = tr.replaceWith(0, doc.content.size, pasted.content).setDocAttribute('trailing', pasted.attrs.trailing);
      tr = tr.setSelection(Selection.atEnd(tr.doc));
    } else {
      tr = tr.replaceSelection(new Slice(pasted.content, 0, 0));
    }
    view.dispatch(tr.scrollIntoView());
    return true;
  }

  /** Adds the rest of a long text a piece at a time, each in a task of its own after the window has painted. */
  private loadRest(build: ProgressiveBuild): void {
    let frame: number | null = null;
    let timer: ReturnType<typeof setTimeout> | null = null;
    const later = () => {
      frame = requestAnimationFrame(() => {
        frame = null;
        timer = setTimeout(step, 0);
      });
    };
    const step = () => {
      timer = null;
      if (this.destroyed || this.loading !== handle) return;
      const progress = build.next(LATER_PIECE_CHARS);
      if (!progress) {
        this.loading = null;
        return;
      }
      const { state } = this.view;
      let tr = state.tr.setMeta(APPENDING, true).setMeta('addToHistory', false);
      if (progress.kind === 'replace') {
        tr = tr.replaceWith(0, state.doc.content.size, progress.doc.content).setDocAttribute('trailing', progress.doc.attrs.trailing);
      } else {
        tr = tr.insert(state.doc.content.size, Fragment.from(progress.blocks)).setDocAttribute('trailing', progress.trailing);
      }
      this.view.dispatch(tr);
      if (build.done) this.loading = null;
      else later();
    };
    const handle = {
      cancel: () => {
        if (frame !== null) cancelAnimationFrame(frame);
        if (timer !== null) clearTimeout(timer);
        frame = null;
        timer = null;
      },
    };
    this.loading = handle;
    later();
  }

  /** Whether the text is still being added a piece at a time. */
  get loadingRest(): boolean {
    return this.loading !== null;
  }

  /** The text the document writes back now. */
  get text(): string {
    return this.written;
  }

  /** Shows `text`: unless the document already writes it back, the document is rebuilt and the undo history starts over. */
  setText(text: string): void {
    if (text === this.written) return;
    this.loading?.cancel();
    this.loading = null;
    const doc = rebuildDocument(this.view.state.doc, this.written, text);
    this.written = text;
    const selection = this.view.state.selection;
    let state = this.createState(doc);
    // The caret stays where it was, as far as the new document allows.
    const head = Math.min(selection.head, doc.content.size);
    try {
      state = state.apply(state.tr.setSelection(Selection.near(doc.resolve(head))));
    } catch {
      // A position the new document cannot hold: the start.
    }
    this.view.updateState(state);
    this.options.afterChange?.();
  }

  destroy(): void {
    this.destroyed = true;
    this.loading?.cancel();
    this.loading = null;
    this.view.destroy();
  }
}
