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
import { DEFERRED_REPORT_CHARS, LARGE_CHANGE_DELAY_MS } from '../../../shell/services';
import { followLink, isFollowClick } from '../links';
import type { RenderContext } from '../render/context';
import { buildDocument, countLines, ProgressiveBuild, rebuildDocument } from './build';
import { marginSelect } from './margin';
import { looksLikeMarkdown } from './paste';
import { ProtectedBlockView } from './protectedView';
import { schema } from './schema';
import { softBreaks } from './softBreaks';
import { deleteBackward, deleteForward, typeKey } from './typing';
import { blockText, writeDocument } from './write';

/** Texts longer than this show their first piece at once and the rest after it. */
export const PROGRESSIVE_CHARS = 32 * 1024;
/**
 * The first piece of a long text, and each piece added while the first screen is not yet full:
 * about a screen of prose in a window of the usual size. Parsing is the slow part of the first
 * screen (about 10 ms per kilobyte on a slow machine), so it reads no more than the screen shows.
 */
export const FIRST_PIECE_CHARS = 2 * 1024;
/** How many pieces at most fill the first screen before its first paint. */
const SCREEN_PIECES = 16;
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
  /** The height of the area the document shows in: a long text fills it before it first paints. */
  screenHeight?(): number;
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

/**
 * Turns off the editor's keeping of the scroll position across updates. Where the page cannot
 * anchor scrolling itself, the editor measures the page before and after every update to keep what
 * is in view in place, and in this webview that lays out the whole document on every keystroke.
 * Edits change what is in view or below it, so nothing above the view moves anyway.
 */
function keepNoScroll(view: EditorView): void {
  // The editor leaves the keeping to the page when this is set.
  const style = view.dom.style as unknown as Record<string, string | undefined>;
  if (style.overflowAnchor === undefined) style.overflowAnchor = 'none';
}

/** What a long text most likely ends with after its last block: its final line breaks. */
export function finalBreaks(text: string): string {
  return /(?:\r\n|\r|\n)*$/.exec(text)![0];
}

export class HybridEditor {
  readonly view: EditorView;
  /** The text the document writes back. */
  private written: string;
  /**
   * While a long text is still being added: the part not yet built into blocks. It is written
   * before the document's trailing text, which is set once, as the text's final line breaks: a
   * change of a document attribute makes the view draw every block again.
   */
  private pending = '';
  private composing = false;
  private destroyed = false;
  private loading: { cancel(): void } | null = null;
  /** The report held back while typing goes on in a long document. */
  private reportTimer: ReturnType<typeof setTimeout> | null = null;

  constructor(
    place: HTMLElement,
    text: string,
    private readonly options: HybridEditorOptions,
  ) {
    this.written = text;
    const progressive = text.length > PROGRESSIVE_CHARS ? new ProgressiveBuild(text) : null;
    let doc = progressive ? progressive.first(FIRST_PIECE_CHARS) : buildDocument(text);
    if (progressive && !progressive.done) doc = this.holdRest(doc, doc.attrs.trailing as string, finalBreaks(text));
    options.onBuilt?.();
    this.view = new EditorView(place, {
      state: this.createState(doc),
      dispatchTransaction: (tr) => this.dispatch(tr),
      attributes: { 'aria-label': 'Markdown Hybrid editor', class: 'tl-md-hybrid', 'data-tl-markdown-root': '' },
    });
    keepNoScroll(this.view);
    if (progressive && !progressive.done) this.fillScreen(progressive);
    if (progressive && !progressive.done) this.loadRest(progressive);
  }

  private plugins(): Plugin[] {
    const context = this.options.context;
    const self = this;
    return [
      history(),
      keymap({ 'Mod-z': undo, 'Mod-y': redo, 'Mod-Shift-z': redo, Backspace: deleteBackward, Delete: deleteForward }),
      keymap(baseKeymap),
      softBreaks,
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
          handleKeyPress: (view, event) => typeKey(view, event),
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
    // A long document reports once typing pauses: writing it and handing it over on every key
    // costs more than a frame.
    if (this.written.length > DEFERRED_REPORT_CHARS) this.reportLater();
    else this.report();
  }

  private reportLater(): void {
    if (this.reportTimer !== null) clearTimeout(this.reportTimer);
    this.reportTimer = setTimeout(() => this.report(), LARGE_CHANGE_DELAY_MS);
  }

  /** Reports at once the change held back while typing goes on, if any. */
  flush(): void {
    if (this.reportTimer !== null && !this.destroyed) this.report();
  }

  private report(): void {
    if (this.reportTimer !== null) clearTimeout(this.reportTimer);
    this.reportTimer = null;
    const text = writeDocument(this.view.state.doc, this.pending);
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

  /**
   * `doc` with `trailing` (all the text after its blocks) split into the part still to come, kept
   * aside, and the document's trailing text, `breaks` when the text after the blocks ends with them.
   */
  private holdRest(doc: PMNode, rest: string, breaks: string): PMNode {
    const fits = rest.endsWith(breaks);
    this.pending = fits ? rest.slice(0, rest.length - breaks.length) : rest;
    const trailing = fits ? breaks : '';
    return doc.attrs.trailing === trailing ? doc : schema.nodes.doc.create({ trailing }, doc.content);
  }

  /**
   * Adds pieces of a long text until its blocks reach below the area it shows in, so that the first
   * paint shows a full screen. Measuring lays out the few blocks the first frame lays out anyway.
   */
  private fillScreen(build: ProgressiveBuild): void {
    const height = this.options.screenHeight?.();
    if (!height) return;
    for (let pieces = 0; pieces < SCREEN_PIECES && !build.done; pieces += 1) {
      // The blocks' extent, not the editor's: the editor has room to scroll past the end below them.
      const last = this.view.dom.lastElementChild;
      if (last && last.getBoundingClientRect().bottom - this.view.dom.getBoundingClientRect().top > height) return;
      this.addPiece(build, FIRST_PIECE_CHARS);
    }
  }

  /** Adds the next piece of a long text to the document, outside the history; false once none is left. */
  private addPiece(build: ProgressiveBuild, size: number): boolean {
    const progress = build.next(size);
    if (!progress) return false;
    const { state } = this.view;
    let tr = state.tr.setMeta(APPENDING, true).setMeta('addToHistory', false);
    if (progress.kind === 'replace') {
      this.pending = '';
      tr = tr.replaceWith(0, state.doc.content.size, progress.doc.content).setDocAttribute('trailing', progress.doc.attrs.trailing);
    } else {
      tr = tr.insert(state.doc.content.size, Fragment.from(progress.blocks));
      const trailing = state.doc.attrs.trailing as string;
      // The text after the blocks normally still ends with the trailing text set at the start;
      // where it does not (a fence left open to the end), the trailing text changes once.
      if (progress.trailing.endsWith(trailing) && (!build.done || progress.trailing === trailing)) {
        this.pending = progress.trailing.slice(0, progress.trailing.length - trailing.length);
      } else {
        this.pending = '';
        tr = tr.setDocAttribute('trailing', progress.trailing);
      }
    }
    this.view.dispatch(tr);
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
      if (!this.addPiece(build, LATER_PIECE_CHARS) || build.done) {
        handle.cancel();
        this.loading = null;
        return;
      }
      later();
    };
    const handle = {
      cancel: () => {
        this.view.dom.removeAttribute('data-tl-loading');
        if (frame !== null) cancelAnimationFrame(frame);
        if (timer !== null) clearTimeout(timer);
        frame = null;
        timer = null;
      },
    };
    this.loading = handle;
    // Marks the editor while the rest of the text is still coming.
    this.view.dom.setAttribute('data-tl-loading', '');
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
    // What was typed before goes to the owner first: the text from outside does not hold it.
    if (text !== this.written) this.flush();
    if (text === this.written) return;
    this.loading?.cancel();
    this.loading = null;
    let old = this.view.state.doc;
    if (this.pending !== '') {
      old = schema.nodes.doc.create({ trailing: this.pending + (old.attrs.trailing as string) }, old.content);
      this.pending = '';
    }
    const doc = rebuildDocument(old, this.written, text);
    this.written = text;
    const selection = this.view.state.selection;
    // The same plugins, so that the view keeps every block it can; the history starts over.
    let state = EditorState.create({ doc, plugins: this.view.state.plugins });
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
    this.flush();
    this.destroyed = true;
    this.loading?.cancel();
    this.loading = null;
    this.view.destroy();
  }
}
