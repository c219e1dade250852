// The Word editor: the library's paged editor under the pane's own toolbar,
// themed from the app, with find and replace, zoom, the blank-page fallback,
// printing of the laid-out pages, the save function and the menu operations.
// This module and the library load on first use, in their own chunks.
import { setGoogleFontsEnabled } from '@eigenpal/docx-editor-core/utils';
import { insertImageFromFile } from '@eigenpal/docx-editor-core/prosemirror/commands';
import { clearTrackedChanges } from '@eigenpal/docx-editor-core/prosemirror/extensions';
import { renderAllPagesNow } from '@eigenpal/docx-editor-core/layout-painter';
import type { SelectionState } from '@eigenpal/docx-editor-core/prosemirror';
import type { Document, SectionProperties } from '@eigenpal/docx-editor-core/types/document';
import { DocxEditor, type DocxEditorRef } from '@eigenpal/docx-editor-react';
import { PageSetupDialog } from '@eigenpal/docx-editor-react/dialogs';
import { HyperlinkDialog, type HyperlinkData } from '@eigenpal/docx-editor-react/ui';
import { redoDepth, undoDepth } from 'prosemirror-history';
import type { EditorView } from 'prosemirror-view';
import { memo, useCallback, useEffect, useMemo, useReducer, useRef, useState, type CSSProperties, type ReactNode, type RefObject } from 'react';
import { errorMessage, logError, PRINT_FAILED, printHtmlIsolated, toast, type DocxMenuApi } from '../../shell/services';
import { lossCheck } from './check';
import * as edit from './commands';
import { createFindPlugin } from './findPlugin';
import { pageWidthPx, roomForComments, rowInset, rowWidth } from './fit';
import { pagesContainer, printMarkup } from './pages';
import { renumberMarks } from './renumber';
import { mendPackage } from './repair';
import type { WordPaneProps } from './props';
import { docxError, LOADING } from './source';
import { Status } from './Status';
import { installStyles } from './styles';
import { Toolbar, type ToolbarContext } from './Toolbar';
import { useFallback } from './useFallback';
import { useFind } from './useFind';
import { useTheme } from './useTheme';
import { useWidth } from './useWidth';
import { wheelZoomDirection, zoomStep } from './zoom';
import './docx.css';

// Nothing is fetched at run time: document fonts come from the system or fall back to their CSS stacks.
setGoogleFontsEnabled(false);
installStyles();

export const FALLBACK_TITLE = 'DOCX text fallback';
export const FALLBACK_NOTE =
  'Tessel could read text from this DOCX, but the editable page renderer produced a blank page. Showing extracted text read-only so the document is not mistaken for empty.';

/** What the pages' own vertical scroll bar takes of the pane's width. */
const SCROLLBAR_PX = 16;

type Dialog = { kind: 'link'; target: edit.LinkTarget } | { kind: 'page-setup' } | null;

interface PagesProps {
  editor: RefObject<DocxEditorRef | null>;
  bytes: Uint8Array;
  outline: boolean;
  comments: boolean;
  onChange(): void;
  onSelectionChange(state: SelectionState | null): void;
  onViewReady(view: EditorView): void;
  onError(error: Error): void;
}

/**
 * The library's editor, kept from re-rendering when only the pane's own state changes. Its pages
 * stay paper in a dark theme (the library's dark mode inverts them, pictures and all); everything
 * around them takes the theme's colours from the style sheet of useTheme.
 */
const Pages = memo(function Pages({ editor, bytes, outline, comments, onChange, onSelectionChange, onViewReady, onError }: PagesProps) {
  const plugins = useMemo(() => [createFindPlugin()], []);
  return (
    <DocxEditor
      ref={editor}
      documentBuffer={bytes}
      mode="editing"
      colorMode="light"
      showToolbar={false}
      showFileOpen={false}
      showHelpMenu={false}
      showZoomControl={false}
      showOutline={outline}
      showOutlineButton={false}
      commentsSidebarOpen={comments}
      disableFindReplaceShortcuts
      externalPlugins={plugins}
      loadingIndicator={<Status text={LOADING} />}
      onChange={onChange}
      onSelectionChange={onSelectionChange}
      onEditorViewReady={onViewReady}
      onError={onError}
      className="h-full"
    />
  );
});

export interface EditorProps extends WordPaneProps {
  bytes: Uint8Array;
}

export default function Editor(props: EditorProps) {
  const { bytes, active, findBar, registerSave, registerMenu, registerSearchProvider, registerLossCheck, onDisk } = props;
  const editor = useRef<DocxEditorRef | null>(null);
  const root = useRef<HTMLDivElement>(null);
  const area = useRef<HTMLDivElement>(null);
  const imageInput = useRef<HTMLInputElement>(null);
  useTheme();
  const [view, setView] = useState<EditorView | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [outline, setOutline] = useState(false);
  const [zoom, setZoomState] = useState(1);
  const [selection, setSelection] = useState<SelectionState | null>(null);
  const [, refresh] = useReducer((n: number) => n + 1, 0);
  const [dialog, setDialog] = useState<Dialog>(null);
  const width = useWidth(area);
  // Set after a page setup: the next save rewrites the whole body, which carries the section's settings.
  const fullSave = useRef(false);
  const latest = useRef(props);
  latest.current = props;

  // --- The library's callbacks (stable, so the editor does not re-render) -----------------

  const viewRef = useRef<EditorView | null>(null);
  // Until the first edit, saving hands back the bytes as read: nothing the library would rewrite is touched.
  const edited = useRef(false);
  // Set while the pane changes how the document shows, which is no edit.
  const quiet = useRef(false);
  const handleViewReady = useCallback((next: EditorView) => {
    viewRef.current = next;
    // Note marks show their numbers; the change leaves no undo step and no paragraph to write again.
    const numbered = renumberMarks(next.state, clearTrackedChanges(next.state));
    if (numbered) {
      quiet.current = true;
      try {
        next.dispatch(numbered.setMeta('addToHistory', false));
      } finally {
        quiet.current = false;
      }
    }
    setView(next);
  }, []);
  const handleChange = useCallback(() => {
    if (quiet.current) return;
    edited.current = true;
    latest.current.onChange();
    refresh();
  }, []);
  const handleSelection = useCallback((state: SelectionState | null) => setSelection(state), []);
  const handleError = useCallback((error: Error) => {
    // Before the document shows, an error is the pane's answer; later ones (a failed save) are logged.
    if (viewRef.current) logError('docx:error', error.message);
    else setFailure(docxError(error.message));
  }, []);

  // --- Saving ---------------------------------------------------------------------------------

  const serialise = useCallback(async (): Promise<Uint8Array | null> => {
    const current = editor.current;
    if (!current) return null;
    if (!edited.current) return bytes;
    const full = fullSave.current;
    const buffer = await current.save(full ? { selective: false } : undefined);
    if (!buffer) return null;
    if (full) fullSave.current = false;
    return mendPackage(bytes, new Uint8Array(buffer));
  }, [bytes]);

  useEffect(() => {
    if (!view) return;
    registerSave(serialise);
    return () => registerSave(null);
  }, [view, registerSave, serialise]);

  useEffect(() => {
    registerLossCheck(lossCheck(onDisk ? async () => (await onDisk()) ?? bytes : bytes));
    return () => registerLossCheck(null);
  }, [bytes, registerLossCheck, onDisk]);

  // --- Operations -------------------------------------------------------------------------------

  const document = (): Document | null => editor.current?.getDocument() ?? null;
  const onView = (fn: (view: EditorView) => void) => {
    const current = viewRef.current;
    if (current && !current.isDestroyed) fn(current);
  };

  const zoomRef = useRef(zoom);
  zoomRef.current = zoom;
  /** Zooms the pages, keeping the part of the document at the top of the pane there. */
  const setZoom = useCallback((next: number) => {
    const previous = zoomRef.current;
    const box = area.current?.querySelector<HTMLElement>('.docx-editor__scroll-container');
    const top = box ? (box.scrollTop * next) / previous : 0;
    editor.current?.setZoom(next);
    setZoomState(next);
    if (box && next !== previous) requestAnimationFrame(() => (box.scrollTop = top));
  }, []);

  const print = async () => {
    const host = area.current;
    try {
      if (host) renderAllPagesNow(pagesContainer(host));
      const markup = host ? printMarkup(host) : null;
      if (!markup) {
        logError('print:failed', 'docx: no rendered pages found');
        toast(PRINT_FAILED, 'error');
        return;
      }
      if (!(await printHtmlIsolated(markup))) {
        logError('print:failed', 'docx');
        toast(PRINT_FAILED, 'error');
      }
    } catch (err) {
      logError('print:failed', `docx: ${errorMessage(err)}`);
      toast(PRINT_FAILED, 'error');
    }
  };

  const applyPageSetup = (changes: Partial<SectionProperties>) => {
    const current = editor.current;
    const base = current?.getDocument();
    if (!current || !base) return;
    // The body as edited so far, with the new settings for its last section.
    const body = current.getEditorRef()?.getDocument()?.package.document ?? base.package.document;
    current.loadDocument({
      ...base,
      package: {
        ...base.package,
        document: { ...base.package.document, content: body.content, finalSectionProperties: { ...base.package.document.finalSectionProperties, ...changes } },
      },
    });
    fullSave.current = true;
    handleChange();
  };

  const operations = {
    insertTable: (rows: number, columns: number) => onView((v) => edit.table(v, rows, columns)),
    insertImage: () => imageInput.current?.click(),
    insertLink: () => onView((v) => setDialog({ kind: 'link', target: edit.linkAt(v) })),
    insertPageBreak: () => onView(edit.pageBreak),
    insertTOC: () => onView(edit.tableOfContents),
    pageSetup: () => setDialog({ kind: 'page-setup' }),
    print: () => void print(),
  };
  const operationsRef = useRef(operations);
  operationsRef.current = operations;

  // --- The menus' operations, while this pane is in front ----------------------------------------

  const menu = useMemo<DocxMenuApi>(
    () => ({
      save: () =>
        void serialise().then(
          (saved) => saved && latest.current.onSave(saved),
          (err) => logError('docx:save', errorMessage(err)),
        ),
      print: () => operationsRef.current.print(),
      pageSetup: () => operationsRef.current.pageSetup(),
      format: (command) => {
        if (command === 'insertLink') operationsRef.current.insertLink();
        else if (command === 'clearFormatting') onView(edit.clearAll);
        else onView((v) => edit.toggleMark(v, command));
      },
      insertTable: (rows, columns) => operationsRef.current.insertTable(rows, columns),
      insertImage: () => operationsRef.current.insertImage(),
      insertPageBreak: () => operationsRef.current.insertPageBreak(),
      insertTOC: () => operationsRef.current.insertTOC(),
    }),
    [serialise], // eslint-disable-line react-hooks/exhaustive-deps
  );

  useEffect(() => {
    if (!active || !view) return;
    registerMenu(menu);
    return () => registerMenu(null);
  }, [active, view, menu, registerMenu]);

  // --- Find, fallback, zoom by wheel -----------------------------------------------------------------

  const scrollTo = useCallback((pos: number) => editor.current?.scrollToPosition(pos), []);
  useFind(view, registerSearchProvider, scrollTo);
  const fallback = useFallback(view, useCallback(() => area.current, []));

  useEffect(() => {
    const target = area.current;
    if (!target) return;
    const onWheel = (event: WheelEvent) => {
      const direction = wheelZoomDirection(event);
      if (direction === null) return;
      event.preventDefault();
      event.stopPropagation();
      setZoom(zoomStep(zoomRef.current, direction));
    };
    target.addEventListener('wheel', onWheel, { passive: false, capture: true });
    return () => target.removeEventListener('wheel', onWheel, { capture: true });
  }, [setZoom]);

  // --- The toolbar's context --------------------------------------------------------------------------

  const doc = document();
  const state = view?.state;
  // The comment column shows where it fits beside the pages; the pages' row is sized for the zoom.
  const page = pageWidthPx(doc);
  const comments = (doc?.package.document.comments?.length ?? 0) > 0 && roomForComments(width - SCROLLBAR_PX, { page, zoom, outline });
  const fit = { '--tl-docx-fit': `${rowWidth({ page, zoom, comments })}px`, '--tl-docx-inset': `${rowInset(outline)}px` } as CSSProperties;
  const context: ToolbarContext = {
    disabled: view === null,
    formatting: edit.formattingOf(selection, doc),
    styles: edit.paragraphStyles(doc),
    canUndo: state ? undoDepth(state) > 0 : false,
    canRedo: state ? redoDepth(state) > 0 : false,
    zoom,
    outline,
    toggleOutline: () => setOutline((on) => !on),
    undo: () => editor.current?.getEditorRef()?.undo(),
    redo: () => editor.current?.getEditorRef()?.redo(),
    applyStyle: (styleId) => onView((v) => edit.applyParagraphStyle(v, document(), styleId)),
    setFont: (name) => onView((v) => edit.fontFamily(v, name)),
    setSize: (halfPoints) => onView((v) => edit.fontSize(v, halfPoints)),
    toggle: (mark) => onView((v) => edit.toggleMark(v, mark)),
    setColour: (hex) => onView((v) => edit.textColour(v, hex)),
    setHighlight: (hex) => onView((v) => edit.highlight(v, hex)),
    clearFormatting: () => onView(edit.clearAll),
    align: (alignment) => onView((v) => edit.align(v, alignment)),
    list: (kind) => onView((v) => edit.toggleList(v, kind)),
    indent: () => onView(edit.indent),
    outdent: () => onView(edit.outdent),
    ...operations,
    zoomBy: (direction) => setZoom(zoomStep(zoom, direction)),
    resetZoom: () => setZoom(1),
  };

  if (failure) return <Status text={failure} error />;

  let dialogs: ReactNode = null;
  if (dialog?.kind === 'link') {
    const { target } = dialog;
    const initial: HyperlinkData | undefined = target.href ? { url: target.href, displayText: target.text, tooltip: target.tooltip ?? undefined } : undefined;
    dialogs = (
      <HyperlinkDialog
        isOpen
        isEditing={target.href !== null}
        initialData={initial}
        selectedText={target.text}
        onClose={() => setDialog(null)}
        onSubmit={(data) => {
          setDialog(null);
          if (data.url) onView((v) => edit.link(v, data.url!, data.displayText ?? target.text, data.tooltip));
        }}
        onRemove={() => {
          setDialog(null);
          onView(edit.unlink);
        }}
      />
    );
  } else if (dialog?.kind === 'page-setup') {
    dialogs = (
      <PageSetupDialog
        isOpen
        currentProps={doc?.package.document.finalSectionProperties}
        onClose={() => setDialog(null)}
        onApply={(changes) => {
          setDialog(null);
          applyPageSetup(changes);
        }}
      />
    );
  }

  return (
    <div ref={root} data-tl-docx="" data-tl-docx-ready={view ? 'true' : 'false'} className="flex h-full min-h-0 min-w-0 flex-col overflow-hidden">
      <Toolbar context={context} />
      <div ref={area} data-tl-docx-pages="" style={fit} className="relative min-h-0 min-w-0 flex-1 overflow-hidden">
        <Pages
          editor={editor}
          bytes={bytes}
          outline={outline}
          comments={comments}
          onChange={handleChange}
          onSelectionChange={handleSelection}
          onViewReady={handleViewReady}
          onError={handleError}
        />
        {findBar ? <div className="absolute right-4 top-2 z-[70]">{findBar}</div> : null}
        {fallback !== null ? (
          <section data-tl-docx-fallback="" aria-label={FALLBACK_TITLE} className="absolute inset-0 z-[60] overflow-auto bg-reader-surface p-8">
            <div className="mx-auto max-w-3xl rounded-lg border border-line bg-panel p-6 shadow-lg">
              <h2 className="text-[15px] font-semibold text-paper">{FALLBACK_TITLE}</h2>
              <p className="mt-2 text-[12.5px] leading-relaxed text-muted">{FALLBACK_NOTE}</p>
              <pre className="mt-4 whitespace-pre-wrap break-words font-[inherit] text-[14px] leading-relaxed text-paper">{fallback}</pre>
            </div>
          </section>
        ) : null}
      </div>
      <div className="ep-root">{dialogs}</div>
      <input
        ref={imageInput}
        type="file"
        accept="image/*"
        hidden
        onChange={(event) => {
          const file = event.target.files?.[0];
          event.target.value = '';
          if (file) onView((v) => void insertImageFromFile(v, file, { onInserted: () => v.focus() }));
        }}
      />
    </div>
  );
}
