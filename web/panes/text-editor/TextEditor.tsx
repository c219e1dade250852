// The text and source editor: the pane for text files and the source view of
// Markdown, MDX and HTML documents.
import { indentLess, indentMore, redo, undo } from '@codemirror/commands';
import { foldAll, unfoldAll } from '@codemirror/language';
import { Annotation, EditorSelection, EditorState, Prec, Transaction, type Text } from '@codemirror/state';
import { EditorView, type KeyBinding } from '@codemirror/view';
import { useEffect, useLayoutEffect, useMemo, useRef, useState, type FormEvent, type ReactNode } from 'react';
import { DEFERRED_REPORT_CHARS, isTabKey, LARGE_CHANGE_DELAY_MS, PaneSkeleton, usePendingEdits, useSettings, type RegisterSearchProvider, type SourceViewState } from '../../shell/services';
import { formatSource } from './format';
import { densityOf, LARGE_DOCUMENT_CHARS, resolveLanguage, type SourceLanguage } from './language';
import { usePrintWholeText } from './print';
import { applyInlineWrap, buildImageEmbed, buildMarkdownLink } from './builders';
import { LinkDialog, type LinkRequest } from './LinkDialog';
import { applyTextEdit, formatTablesIn } from './markdownEditing';
import { insertBlock, linePrefix, setHeading, toggleInlineWrap } from './markdownTools';
import { MarkdownToolbar, type MarkdownToolbarActions } from './MarkdownToolbar';
import { buildDocument, documentOf, FIRST_PART_CHARS, SLICED_BUILD_CHARS, sliceEnd } from './document';
import { SourceSearch } from './search';
import { editorExtensions, reconfigure, type EditorActions, type EditorOptions } from './setup';

export { formatHtmlSource, formatSource } from './format';
export { sourceDiagnostics, type SourceDiagnostic } from './diagnostics';
export { applyInlineWrap, buildImageEmbed, buildMarkdownLink } from './builders';
export { centreLine } from './markdownEditing';
export { DIAGRAM_TEMPLATES, formatMarkdownTables, tableTemplate, wrapMermaid } from './markdownTools';
export type { SourceLanguage } from './language';

export type { SourceViewState };

export interface TextEditorProps {
  text: string;
  onChange(text: string): void;
  onSave?(): void;
  /** A plain text file in the monospace face instead of the document face. */
  mono?: boolean;
  markdownToolbar?: boolean;
  readOnly?: boolean;
  language?: SourceLanguage;
  registerSearchProvider?: RegisterSearchProvider;
  findBar?: ReactNode;
  /** Controls added at the right end of the source toolbar. */
  sourceToolbarActions?: ReactNode;
  initialViewState?: SourceViewState | null;
  onViewStateChange?(state: SourceViewState): void;
  onEditorReady?(editor: EditorView | null): void;
  onSourceScrollLine?(line: number): void;
  autoFocus?: boolean;
  sourceFocusMode?: boolean;
  sourceTypewriterMode?: boolean;
}

/** Marks the transaction that puts text from outside into the editor. */
const fromOutside = Annotation.define<boolean>();

/** How many reported texts, and characters, are remembered while their echo is awaited. */
const MAX_UNECHOED = 64;
const MAX_UNECHOED_CHARS = 8_000_000;

/** The rest of a long text opened on its first part is begun after the first frame, or after this at the latest. */
const REST_START_LATEST_MS = 100;

const MODIFIER_KEYS: ReadonlySet<string> = new Set(['Shift', 'Control', 'Alt', 'Meta']);
/** Keys that leave the Escape-then-Tab exit armed (modifiers alone are no intent). */
const LEAVE_KEEPING_KEYS: ReadonlySet<string> = new Set(['Escape', 'Tab', ...MODIFIER_KEYS]);

/** The line whose top is this far below the top of the view counts as the one shown. */
const SCROLL_LINE_OFFSET_PX = 12;

function clamp(value: number, low: number, high: number): number {
  return Math.min(high, Math.max(low, value));
}

/**
 * Whether a long text opens on its first part while the rest is built: when it opens at its top,
 * where only the first part is seen anyway. One restored further down waits for the whole text.
 */
function opensOnFirstPart(text: string, initial: SourceViewState | null | undefined): boolean {
  if (text.length <= SLICED_BUILD_CHARS) return false;
  return !initial || (initial.anchor === 0 && initial.head === 0 && initial.scrollTop === 0);
}

/** The rest of a long text that opened on its first part, while it is being built. */
interface PendingRest {
  /** Where the rest goes: the end of the first part, moved along by what was typed meanwhile. */
  at: number;
  /** Whether the document was edited before the rest arrived (a key puts the rest in first; a paste or drop need not). */
  edited: boolean;
  /** Puts the rest in now, building whatever is missing at once. */
  finish(): void;
  /** Forgets the rest (the editor is going away). */
  cancel(): void;
}

function viewStateOf(view: EditorView): SourceViewState {
  const main = view.state.selection.main;
  return { anchor: main.anchor, head: main.head, scrollTop: view.scrollDOM.scrollTop, scrollLeft: view.scrollDOM.scrollLeft };
}

/** Replaces the whole text with its formatted form; the caret stays where it was, as far as possible. */
export function formatEditor(view: EditorView, language: SourceLanguage): boolean {
  if (view.state.readOnly) return true;
  const text = view.state.doc.toString();
  const next = formatSource(language, text);
  if (next === text) return true;
  const head = Math.min(view.state.selection.main.head, next.length);
  view.dispatch({
    changes: { from: 0, to: view.state.doc.length, insert: next },
    selection: EditorSelection.cursor(head),
    userEvent: 'input.format',
  });
  return true;
}

/** Wraps the main selection in inline markers (bold, italic, …). */
export function wrapSelection(view: EditorView, before: string, after: string): boolean {
  if (view.state.readOnly) return true;
  const { from, to } = view.state.selection.main;
  const selected = view.state.sliceDoc(from, to);
  const edit = applyInlineWrap(selected, 0, selected.length, before, after);
  view.focus();
  view.dispatch({
    changes: { from, to, insert: edit.text },
    selection: EditorSelection.single(from + edit.from, from + edit.to),
    userEvent: 'input',
  });
  return true;
}

/** Moves the caret to the start of line `line` (clamped) and centres it. */
export function goToLine(view: EditorView, line: number): void {
  const number = clamp(Math.trunc(line), 1, view.state.doc.lines);
  const target = view.state.doc.line(number).from;
  view.dispatch({
    selection: EditorSelection.cursor(target),
    effects: EditorView.scrollIntoView(target, { y: 'center' }),
  });
  view.focus();
}

/** Whether the editor sits in the visible document (hidden tabs stay mounted). */
function isShown(view: EditorView): boolean {
  return view.dom.isConnected && view.dom.closest('[aria-hidden="true"]') === null;
}

function readImage(file: File): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(file);
  });
}

function ToolButton({ label, title, onPress }: { label: string; title: string; onPress(): void }) {
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      className="tl-focus h-6 min-w-7 shrink-0 rounded px-1.5 font-mono text-[11px] text-muted hover:bg-ink hover:text-paper"
      // The editor keeps its focus and selection.
      onMouseDown={(event) => event.preventDefault()}
      onClick={onPress}
    >
      {label}
    </button>
  );
}

const Separator = () => <span aria-hidden="true" className="mx-1 h-4 w-px bg-line" />;

export function TextEditor(props: TextEditorProps) {
  const { settings } = useSettings();
  const language = resolveLanguage(props.language, props.markdownToolbar ?? false);
  const density = densityOf(language, props.mono ?? false);
  const readOnly = props.readOnly ?? false;
  const [invisiblesShown, setInvisiblesShown] = useState(false);
  const [folded, setFolded] = useState(false);
  const [gotoOpen, setGotoOpen] = useState(false);
  const [gotoDraft, setGotoDraft] = useState('');

  const options: EditorOptions = {
    language,
    density,
    readOnly,
    spellcheck: settings.spellcheck,
    wrap: language === 'plain' ? settings.wordWrap : true,
    invisibles: invisiblesShown,
    focusMode: props.sourceFocusMode ?? false,
    typewriter: props.sourceTypewriterMode ?? false,
    large: props.text.length > LARGE_DOCUMENT_CHARS,
  };

  const hostRef = useRef<HTMLDivElement>(null);
  const viewRef = useRef<EditorView | null>(null);
  const latest = useRef({ props, options, formatOnSave: settings.formatOnSave });
  useLayoutEffect(() => {
    latest.current = { props, options, formatOnSave: settings.formatOnSave };
  });
  const appliedOptions = useRef(options);
  /** The last text reported to the owner or received from it. */
  const currentText = useRef(props.text);
  /**
   * Texts reported to the owner that it has not handed back yet, oldest first. The owner's echo
   * can arrive after newer typing; it is then no text from outside and must not replace the document.
   */
  const unechoed = useRef<string[]>([]);
  const pendingChange = useRef<ReturnType<typeof setTimeout> | null>(null);
  const leaveArmed = useRef(false);
  /**
   * The rest of a long text still being built after its first part was shown. Until it is in,
   * nothing is reported: the editor does not hold the whole text.
   */
  const rest = useRef<PendingRest | null>(null);

  const [search] = useState(() => new SourceSearch(() => viewRef.current, () => latest.current.options.readOnly));
  const provider = useMemo(() => search.provider(!readOnly), [search, readOnly]);

  // The link dialog, for the range it was opened on.
  const [linkRequest, setLinkRequest] = useState<LinkRequest | null>(null);
  const openLinkFor = (view: EditorView, prefix: '[' | '!['): boolean => {
    if (view.state.readOnly) return true;
    const { from, to } = view.state.selection.main;
    setLinkRequest({ start: from, end: to, text: view.state.sliceDoc(from, to), prefix });
    return true;
  };

  const [actions] = useState(() => {
    const remember = (text: string) => {
      const list = unechoed.current;
      list.push(text);
      let chars = list.reduce((sum, item) => sum + item.length, 0);
      while (list.length > 1 && (list.length > MAX_UNECHOED || chars > MAX_UNECHOED_CHARS)) chars -= list.shift()!.length;
    };
    const report = (doc: Text) => {
      if (pendingChange.current !== null) clearTimeout(pendingChange.current);
      pendingChange.current = null;
      currentText.current = doc.toString();
      remember(currentText.current);
      latest.current.props.onChange(currentText.current);
    };
    const flush = () => {
      // What was typed before the rest of the text arrived is reported with the rest.
      if (rest.current?.edited) rest.current.finish();
      const view = viewRef.current;
      if (pendingChange.current !== null && view) report(view.state.doc);
    };
    const markdown: KeyBinding[] = [
      { key: 'Mod-b', run: (view) => applyTextEdit(view, (text, from, to) => toggleInlineWrap(text, from, to, '**', '**')) },
      { key: 'Mod-i', run: (view) => applyTextEdit(view, (text, from, to) => toggleInlineWrap(text, from, to, '*', '*')) },
      { key: 'Mod-k', run: (view) => openLinkFor(view, '[') },
    ];
    const editorActions: EditorActions & {
      report(doc: Text): void;
      schedule(): void;
      flush(): void;
    } = {
      report,
      flush,
      schedule() {
        if (pendingChange.current !== null) clearTimeout(pendingChange.current);
        pendingChange.current = setTimeout(flush, LARGE_CHANGE_DELAY_MS);
      },
      save(view) {
        if (!latest.current.props.onSave) return false;
        const { options: current, formatOnSave } = latest.current;
        if (formatOnSave && current.language !== 'plain') formatEditor(view, current.language);
        flush();
        latest.current.props.onSave?.();
        return true;
      },
      format(view) {
        return formatEditor(view, latest.current.options.language);
      },
      armLeave() {
        leaveArmed.current = true;
      },
      takeLeave() {
        const armed = leaveArmed.current;
        leaveArmed.current = false;
        return armed;
      },
      markdownBindings: () => markdown,
    };
    return editorActions;
  });

  // Whatever reads the documents' text to save it, or to decide whether closing loses work, first
  // takes the text held back while typing goes on.
  usePendingEdits(actions.flush);

  // The editor is created once; every later option change reconfigures it. A long text opening at
  // its top shows its first part at once and takes the rest in once it is built; one opening further
  // down is first turned into a document in slices, with the loading skeleton shown meanwhile.
  const [preparing, setPreparing] = useState(
    () => props.text.length > SLICED_BUILD_CHARS && !opensOnFirstPart(props.text, props.initialViewState),
  );
  useEffect(() => {
    const host = hostRef.current;
    if (!host) return;
    let disposed = false;
    let unmount: (() => void) | null = null;
    const text = latest.current.props.text;
    if (opensOnFirstPart(text, latest.current.props.initialViewState)) {
      const split = sliceEnd(text, 0, FIRST_PART_CHARS);
      unmount = mount(host, text, documentOf(text.slice(0, split)));
      fillIn(viewRef.current!, text, split);
    } else if (text.length > SLICED_BUILD_CHARS) {
      void buildDocument(text, () => disposed).then((doc) => {
        if (doc === null || disposed) return;
        unmount = mount(host, text, doc);
        setPreparing(false);
      });
    } else {
      unmount = mount(host, text, text);
    }
    return () => {
      disposed = true;
      unmount?.();
    };
  }, [actions]);

  /** Creates the editor on `doc` (the document of `text`) and answers how to take it down. */
  function mount(host: HTMLElement, text: string, doc: Text | string): () => void {
    const start = latest.current.props;
    const initial = start.initialViewState;
    // Where the user is, told as they move and scroll, once a frame at most; a hidden editor does not move.
    let reportFrame: number | null = null;
    const reportViewState = () => {
      if (reportFrame !== null || !latest.current.props.onViewStateChange) return;
      reportFrame = requestAnimationFrame(() => {
        reportFrame = null;
        if (viewRef.current === view && isShown(view)) latest.current.props.onViewStateChange?.(viewStateOf(view));
      });
    };
    const extras = [
      // A key acts on the whole text (the end of the document is its real end): ahead of every key binding.
      Prec.highest(
        EditorView.domEventHandlers({
          keydown(event) {
            if (rest.current && !MODIFIER_KEYS.has(event.key)) rest.current.finish();
            return false;
          },
        }),
      ),
      EditorView.updateListener.of((update) => {
        if (update.selectionSet) reportViewState();
        if (!update.docChanged) return;
        if (update.transactions.some((tr) => tr.annotation(fromOutside))) return;
        const pending = rest.current;
        if (pending) {
          pending.at = update.changes.mapPos(pending.at, 1);
          pending.edited = true;
          return;
        }
        // Turning a huge document into one string on every keystroke would stall typing.
        if (update.state.doc.length > DEFERRED_REPORT_CHARS) actions.schedule();
        else actions.report(update.state.doc);
      }),
      EditorView.domEventHandlers({
        keydown(event, view) {
          const tab = isTabKey(event);
          if (!LEAVE_KEEPING_KEYS.has(event.key) && !tab) leaveArmed.current = false;
          // WebKitGTK names Shift+Tab "Unidentified", which no key binding matches.
          if (tab && event.key !== 'Tab' && !event.ctrlKey && !event.altKey && !event.metaKey) {
            const done = event.shiftKey ? indentLess(view) : !actions.takeLeave() && indentMore(view);
            if (done) event.preventDefault();
            return done;
          }
          return false;
        },
        paste(event, view) {
          const language = latest.current.options.language;
          if (language === 'plain' || view.state.readOnly) return false;
          const file = [...(event.clipboardData?.files ?? [])].find((item) => item.type.startsWith('image/'));
          if (!file) return false;
          event.preventDefault();
          void readImage(file).then(
            (url) => {
              if (viewRef.current !== view) return;
              const embed = buildImageEmbed(language, url);
              const { from, to } = view.state.selection.main;
              view.dispatch({
                changes: { from, to, insert: embed },
                selection: EditorSelection.cursor(from + embed.length),
                userEvent: 'input.paste',
              });
            },
            () => {
              // An unreadable clipboard file inserts nothing.
            },
          );
          return true;
        },
      }),
    ];
    let state = EditorState.create({ doc, extensions: editorExtensions(latest.current.options, actions, extras) });
    // Clamped to the document, which counts a two-character line break as one.
    if (initial) {
      const length = state.doc.length;
      state = state.update({ selection: EditorSelection.single(clamp(initial.anchor, 0, length), clamp(initial.head, 0, length)) }).state;
    }
    appliedOptions.current = latest.current.options;
    currentText.current = text;
    const view = new EditorView({ state, parent: host });
    viewRef.current = view;
    start.onEditorReady?.(view);
    // The text may have moved on while a long document was being built.
    applyOutsideText(view, latest.current.props.text);

    const frames: number[] = [];
    const frame = (fn: () => void) => frames.push(requestAnimationFrame(fn));
    frame(() => {
      const now = latest.current;
      if (now.props.autoFocus && !now.options.readOnly) view.focus();
      view.requestMeasure();
      if (initial) {
        view.scrollDOM.scrollTop = initial.scrollTop;
        view.scrollDOM.scrollLeft = initial.scrollLeft;
      }
      frame(() => view.requestMeasure());
    });

    let scrollFrame: number | null = null;
    const onScroll = () => {
      reportViewState();
      if (scrollFrame !== null || !latest.current.props.onSourceScrollLine) return;
      scrollFrame = requestAnimationFrame(() => {
        scrollFrame = null;
        const top = view.scrollDOM.getBoundingClientRect().top + SCROLL_LINE_OFFSET_PX - view.documentTop;
        const block = view.lineBlockAtHeight(Math.max(0, top));
        latest.current.props.onSourceScrollLine?.(view.state.doc.lineAt(block.from).number);
      });
    };
    view.scrollDOM.addEventListener('scroll', onScroll, { passive: true });

    return () => {
      for (const id of frames) cancelAnimationFrame(id);
      if (scrollFrame !== null) cancelAnimationFrame(scrollFrame);
      if (reportFrame !== null) cancelAnimationFrame(reportFrame);
      view.scrollDOM.removeEventListener('scroll', onScroll);
      actions.flush();
      rest.current?.cancel();
      const end = latest.current.props;
      end.onViewStateChange?.(viewStateOf(view));
      end.onEditorReady?.(null);
      viewRef.current = null;
      view.destroy();
    };
  }

  /**
   * Builds the rest of `text` from `split` on and appends it where the first part ends, outside the
   * undo history: undoing never takes the file's own text away.
   */
  function fillIn(view: EditorView, text: string, split: number): void {
    let cancelled = false;
    const place = (doc: Text) => {
      if (rest.current !== pending) return;
      rest.current = null;
      cancelled = true;
      view.dispatch({
        changes: { from: pending.at, insert: doc },
        annotations: [fromOutside.of(true), Transaction.addToHistory.of(false)],
      });
      if (pending.edited) actions.report(view.state.doc);
      search.rerun();
    };
    const pending: PendingRest = {
      at: split,
      edited: false,
      finish: () => {
        if (rest.current === pending) place(documentOf(text.slice(split)));
      },
      cancel: () => {
        cancelled = true;
        if (rest.current === pending) rest.current = null;
      },
    };
    rest.current = pending;
    // The first part is painted before the rest's first task; a window that paints no frames
    // (minimised) starts it anyway.
    let started = false;
    const begin = () => {
      if (started) return;
      started = true;
      void buildDocument(text.slice(split), () => cancelled || viewRef.current !== view).then((doc) => {
        if (doc !== null && !cancelled && viewRef.current === view) place(doc);
      });
    };
    requestAnimationFrame(() => setTimeout(begin, 0));
    setTimeout(begin, REST_START_LATEST_MS);
  }

  // Options changed: only the affected compartments are swapped.
  const { language: l, density: d, spellcheck: s, wrap: w, invisibles: i, focusMode: f, typewriter: t, large: g } = options;
  useEffect(() => {
    const view = viewRef.current;
    if (!view) return;
    const next = latest.current.options;
    const effects = reconfigure(appliedOptions.current, next, actions);
    appliedOptions.current = next;
    if (effects.length > 0) view.dispatch({ effects });
  }, [actions, l, d, readOnly, s, w, i, f, t, g]);

  // Text from outside (a reload, a restored draft) replaces the document without being echoed back.
  // A long text is turned into a document in slices first, like a long text at mount.
  const rebuild = useRef<{ text: string; cancel(): void } | null>(null);
  function applyOutsideText(view: EditorView, text: string): void {
    // A text that opened on its first part is whole before anything is compared with it.
    if (rest.current && text !== currentText.current) rest.current.finish();
    if (rebuild.current && rebuild.current.text !== text) {
      rebuild.current.cancel();
      rebuild.current = null;
    }
    // An echo of what was typed: the editor already holds it, or something typed after it.
    const echoed = unechoed.current.lastIndexOf(text);
    if (echoed >= 0) unechoed.current.splice(0, echoed + 1);
    if (echoed >= 0 || text === currentText.current || rebuild.current) return;
    if (text.length <= SLICED_BUILD_CHARS) {
      if (view.state.doc.toString() === text) currentText.current = text;
      else replaceDocument(view, text, text);
      return;
    }
    let cancelled = false;
    const before = view.state.doc;
    rebuild.current = { text, cancel: () => void (cancelled = true) };
    void buildDocument(text, () => cancelled || viewRef.current !== view).then((doc) => {
      if (doc === null || cancelled || viewRef.current !== view) return;
      rebuild.current = null;
      // Typing while the new text was being prepared wins: nothing typed is thrown away, and the
      // workspace already holds it as an edit.
      if (view.state.doc !== before) return;
      if (doc.eq(before)) currentText.current = text;
      else replaceDocument(view, text, doc);
    });
  }

  function replaceDocument(view: EditorView, text: string, next: Text | string): void {
    if (pendingChange.current !== null) clearTimeout(pendingChange.current);
    pendingChange.current = null;
    const doc = typeof next === 'string' ? view.state.toText(next) : next;
    const head = Math.min(view.state.selection.main.head, doc.length);
    view.dispatch({
      changes: { from: 0, to: view.state.doc.length, insert: doc },
      selection: EditorSelection.cursor(head),
      annotations: fromOutside.of(true),
    });
    currentText.current = text;
    unechoed.current = [];
    search.rerun();
  }
  useEffect(() => {
    const view = viewRef.current;
    if (view) applyOutsideText(view, props.text);
  }, [props.text]);

  useEffect(() => {
    const register = props.registerSearchProvider;
    if (!register) return;
    register(provider);
    return () => register(null);
  }, [props.registerSearchProvider, provider]);

  useEffect(() => {
    const run = (command: typeof undo) => () => {
      const view = viewRef.current;
      if (view && isShown(view)) command(view);
    };
    const onUndo = run(undo);
    const onRedo = run(redo);
    window.addEventListener('tessel:undo', onUndo);
    window.addEventListener('tessel:redo', onRedo);
    return () => {
      window.removeEventListener('tessel:undo', onUndo);
      window.removeEventListener('tessel:redo', onRedo);
    };
  }, []);

  usePrintWholeText(() => {
    rest.current?.finish();
    const view = viewRef.current;
    return view && isShown(view) ? { doc: view.state.doc, mono: latest.current.options.density !== 'reading' } : null;
  });

  const withView = (fn: (view: EditorView) => void) => () => {
    const view = viewRef.current;
    if (view) fn(view);
  };
  const toggleFold = withView((view) => {
    if (folded) unfoldAll(view);
    else foldAll(view);
    setFolded(!folded);
  });
  const closeGoto = () => {
    setGotoOpen(false);
    setGotoDraft('');
  };
  const submitGoto = (event: FormEvent) => {
    event.preventDefault();
    const line = Number.parseInt(gotoDraft, 10);
    const view = viewRef.current;
    if (view && Number.isFinite(line)) goToLine(view, line);
    closeGoto();
  };

  const markdownTools: MarkdownToolbarActions = {
    setHeading: (level) => withView((view) => applyTextEdit(view, (text, from, to) => setHeading(text, from, to, level)))(),
    wrapInline: (before, after) => withView((view) => applyTextEdit(view, (text, from, to) => toggleInlineWrap(text, from, to, before, after)))(),
    linePrefix: (prefix) => withView((view) => applyTextEdit(view, (text, from, to) => linePrefix(text, from, to, prefix)))(),
    openLink: (prefix) => withView((view) => openLinkFor(view, prefix))(),
    insertBlock: (block, caretOffset) => withView((view) => applyTextEdit(view, (text, from) => insertBlock(text, from, block, caretOffset)))(),
    formatTables: withView((view) => formatTablesIn(view)),
  };
  const closeLink = () => {
    setLinkRequest(null);
    viewRef.current?.focus();
  };
  const insertLink = (shown: string, address: string) => {
    const view = viewRef.current;
    const request = linkRequest;
    setLinkRequest(null);
    if (!view || !request || view.state.readOnly) return;
    const link = buildMarkdownLink(request.prefix, shown, address);
    const end = Math.min(request.end, view.state.doc.length);
    const start = Math.min(request.start, end);
    view.focus();
    view.dispatch({ changes: { from: start, to: end, insert: link }, selection: EditorSelection.cursor(start + link.length), userEvent: 'input', scrollIntoView: true });
  };

  return (
    <div data-tl-text-editor="" data-tl-language={language} className="flex h-full min-h-0 flex-col bg-panel text-paper">
      {props.markdownToolbar && language === 'markdown' && !readOnly && <MarkdownToolbar actions={markdownTools} />}
      {linkRequest && <LinkDialog request={linkRequest} onInsert={insertLink} onCancel={closeLink} />}
      {language !== 'plain' && (
        <div role="toolbar" aria-label="Source toolbar" className="flex shrink-0 flex-wrap items-center gap-0.5 border-b border-line px-2 py-1">
          <ToolButton label="fmt" title="Format source" onPress={withView((view) => actions.format(view))} />
          <Separator />
          <ToolButton label={folded ? 'unfold' : 'fold'} title={folded ? 'Unfold all' : 'Fold all'} onPress={toggleFold} />
          <ToolButton label="line" title="Go to line" onPress={() => setGotoOpen(true)} />
          <Separator />
          <ToolButton
            label="marks"
            title={invisiblesShown ? 'Hide invisible characters' : 'Show invisible characters'}
            onPress={() => setInvisiblesShown((shown) => !shown)}
          />
          {props.sourceToolbarActions && <div className="ml-auto flex shrink-0 items-center gap-0.5">{props.sourceToolbarActions}</div>}
        </div>
      )}
      {props.findBar && <div className="flex shrink-0 justify-end border-b border-line px-2 py-1">{props.findBar}</div>}
      <div className="relative min-h-0 flex-1">
        <div ref={hostRef} data-tl-density={density} className="absolute inset-0" style={{ paddingBottom: 0 }} />
        {preparing && (
          <div className="absolute inset-0 bg-panel">
            <PaneSkeleton />
          </div>
        )}
        {gotoOpen && (
          <form
            onSubmit={submitGoto}
            className="absolute right-3 top-2 z-10 flex items-center gap-1 rounded border border-line bg-panel px-2 py-1 font-mono text-[11px] shadow"
          >
            <label className="flex items-center gap-1 text-muted">
              line
              <input
                autoFocus
                inputMode="numeric"
                aria-label="Line number"
                value={gotoDraft}
                onChange={(event) => setGotoDraft(event.target.value)}
                onKeyDown={(event) => {
                  if (event.key === 'Escape') closeGoto();
                }}
                className="w-16 rounded border border-line bg-ink px-1 text-paper"
              />
            </label>
            <button type="submit" className="rounded px-1.5 text-paper hover:bg-ink">
              go
            </button>
            <button type="button" onClick={closeGoto} className="rounded px-1.5 text-muted hover:bg-ink hover:text-paper">
              close
            </button>
          </form>
        )}
      </div>
    </div>
  );
}

export default TextEditor;
