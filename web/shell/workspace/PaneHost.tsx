// One layer per open document inside the content plane. Every layer stays
// mounted while its tab is open, so switching tabs keeps each pane's scroll,
// undo history and rendered pages; only the active one is visible.
import { memo, Suspense, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { logEvent } from '../diagnostics';
import type { RegisterSearchProvider } from '../find';
import { useWorkspaceState, type WorkspaceController } from './controller';
import { useLiveEdit, type EditStore } from './edits';
import type { HtmlPageBufferProps, ImageSerialise, DocxMenuApi, DocxSerialise, SplitPaneProps } from './paneProps';
import { EncodingBanner, PANES, PaneBoundary, PaneSkeleton, PaneUnavailable } from './panes';
import { isTextReplaceable } from './rules';
import type { HtmlPageBuffer, OpenDocument, ViewMode } from './types';

/** Runs `callback` two animation frames from now, once the browser has painted; answers a cancel function. */
export function afterTwoFrames(callback: () => void): () => void {
  let second = 0;
  const first = requestAnimationFrame(() => {
    second = requestAnimationFrame(callback);
  });
  return () => {
    cancelAnimationFrame(first);
    if (second) cancelAnimationFrame(second);
  };
}

/** Formats whose layer scroll is the document's scroll (PDF and web panes keep their own). */
const tracksScroll = (format: OpenDocument['format']) => format !== 'pdf' && format !== 'web';

/** Formats whose pane is told whether it is the active one. */
const NEEDS_ACTIVE = new Set(['pdf', 'image', 'html', 'docx', 'mdx']);

/** Whether the pane puts the find bar into its own layout; otherwise the workspace floats it. */
export function placesFindBarItself(format: OpenDocument['format'], view: ViewMode, providerKind?: string): boolean {
  if (format === 'pdf' || format === 'txt' || format === 'docx' || view === 'source') return true;
  // Until their own panes exist, Markdown, MDX and HTML open in the text editor, which places the bar.
  if (format === 'html') return PANES.html === null || providerKind === 'source';
  if (format === 'md' || format === 'unknown') return PANES.markdown === null;
  if (format === 'mdx') return PANES.mdx === null;
  return false;
}

export interface PaneHostProps {
  controller: WorkspaceController;
  /** The find bar, handed to the active pane. */
  findBar: ReactNode;
}

export function PaneHost({ controller, findBar }: PaneHostProps) {
  const docs = useWorkspaceState(controller, (s) => s.openDocs);
  const activePath = useWorkspaceState(controller, (s) => s.activePath);
  return (
    <>
      {docs.map((doc) => (
        <DocumentLayer
          key={doc.tabKey}
          controller={controller}
          doc={doc}
          active={doc.path === activePath}
          findBar={doc.path === activePath ? findBar : null}
        />
      ))}
    </>
  );
}

interface LayerProps {
  controller: WorkspaceController;
  doc: OpenDocument;
  active: boolean;
  findBar: ReactNode;
}

function DocumentLayer({ controller, doc, active, findBar }: LayerProps) {
  const { path, format } = doc;
  const view = useWorkspaceState(controller, (s) => s.views[path] ?? 'preview');
  const [shown, setShown] = useState(false);
  const layer = useRef<HTMLDivElement>(null);

  // The first paint of a layer waits two frames after its first activation, so
  // the tab switch itself paints at once even when the pane is heavy.
  useEffect(() => {
    if (!active || shown) return;
    return afterTwoFrames(() => {
      logEvent('pane:placeholder:paint', `path=${path}`);
      setShown(true);
    });
  }, [active, shown, path]);

  // Coming back to a tab puts its scroll back where the user left it.
  useEffect(() => {
    if (!active || !shown || !tracksScroll(format)) return;
    const frame = requestAnimationFrame(() => {
      const scroll = controller.getState().viewMeta[path]?.scroll;
      if (layer.current && typeof scroll === 'number') layer.current.scrollTop = scroll;
    });
    return () => cancelAnimationFrame(frame);
  }, [active, shown, format, path, controller]);

  useEffect(() => {
    if (shown) logEvent('viewer:route', `${format}:${view}:${doc.displayName}`);
  }, [shown, format, view, doc.displayName]);

  const onScroll = () => {
    if (!active || !tracksScroll(format) || !layer.current) return;
    controller.updateViewMeta(path, { scroll: Math.round(layer.current.scrollTop) });
  };

  return (
    <div
      ref={layer}
      id={active ? 'tl-main-content' : undefined}
      tabIndex={active ? -1 : undefined}
      aria-hidden={active ? undefined : true}
      data-tl-layer={doc.tabKey}
      data-tl-layer-path={path}
      data-tl-active={active ? 'true' : 'false'}
      data-tl-format={active ? format : undefined}
      data-tl-view={active ? view : undefined}
      onScroll={onScroll}
      className={`absolute inset-0 overflow-auto outline-none ${active ? 'visible z-10' : 'pointer-events-none invisible z-0'}`}
    >
      {shown && (
        <>
          {isTextReplaceable(format) && <EncodingBanner lossy={doc.lossy} encoding={doc.encoding} />}
          <PaneBoundary label={`${doc.displayName || format} viewer`} resetKey={`${path}:${format}`}>
            <Suspense fallback={<PaneSkeleton />}>
              <RoutedPane controller={controller} doc={doc} view={view} active={active} findBar={findBar} />
            </Suspense>
          </PaneBoundary>
        </>
      )}
    </div>
  );
}

interface RouteProps {
  controller: WorkspaceController;
  doc: OpenDocument;
  view: ViewMode;
  active: boolean;
  findBar: ReactNode;
}

/** The pane's callbacks, made once per document so that memoised panes keep them. */
function usePaneCallbacks(controller: WorkspaceController, path: string) {
  return useMemo(() => {
    const registerSearchProvider: RegisterSearchProvider = (provider) => controller.registerSearchProvider(path, provider);
    return {
      registerSearchProvider,
      onChange: (text: string) => controller.onTextChange(path, text),
      onSave: () => void controller.saveCommand(path),
      onOpenPath: (target: string, options?: { background?: boolean }) => void controller.open(target, options),
      onChangeView: (view: ViewMode) => controller.onChangeView(view),
      onImportGranted: (entry: string, granted: string) => controller.onImportGranted(entry, granted),
      onBinaryChange: (kind: 'docx' | 'image') => () => controller.markBinaryDirty(path, kind),
      registerSave: (fn: DocxSerialise | ImageSerialise | null) => controller.registerSave(path, fn),
      onViewState: (partial: Record<string, unknown>) => controller.updateViewMeta(path, partial),
      registerPrint: (fn: (() => boolean | Promise<boolean>) | null) => controller.registerPrint(path, fn),
      registerMenu: (api: DocxMenuApi | null) => controller.registerDocxMenu(path, api),
      onOpenSibling: (from: string, to: string) => void controller.openImageSibling(from, to),
      onRequestFind: () => window.dispatchEvent(new Event('tessel:open-find')),
    };
  }, [controller, path]);
}

type PaneCallbacks = ReturnType<typeof usePaneCallbacks>;

function RoutedPane({ controller, doc, view, active, findBar }: RouteProps) {
  const callbacks = usePaneCallbacks(controller, doc.path);
  const edit = useLiveEdit(controller.edits, doc.path);
  const text = edit ?? doc.content;
  const html = useHtmlPageProps(controller, doc);
  // Only what a pane can use may re-render it: the record, view, text, the find bar where it is shown, `active` where it matters.
  const usesActive = NEEDS_ACTIVE.has(doc.format);
  const usesFindBar = doc.format !== 'image' && doc.format !== 'web';
  return (
    <PaneSlot
      controller={controller}
      doc={doc}
      view={view}
      text={text}
      active={usesActive ? active : false}
      findBar={usesFindBar ? findBar : null}
      callbacks={callbacks}
      html={html}
    />
  );
}

export const PAGE_EDIT_DELIVERY_MS = 300;

type Buffers = Readonly<Record<string, HtmlPageBuffer>> | undefined;

function samePages(a: Buffers, b: Buffers): boolean {
  const left = Object.keys(a ?? {});
  const right = Object.keys(b ?? {});
  return left.length === right.length && left.every((key) => key in (b ?? {}));
}

/**
 * The page buffers as the pane sees them: edits typed in a page reach it once
 * typing pauses; loaded pages and buffers replaced from outside (a new apply
 * counter) reach it at once.
 */
export function useDeliveredBuffers(buffers: Buffers, applyNonce: number): Buffers {
  const [delivered, setDelivered] = useState({ buffers, applyNonce });
  const immediate = applyNonce !== delivered.applyNonce || !samePages(buffers, delivered.buffers);
  useEffect(() => {
    if (buffers === delivered.buffers && applyNonce === delivered.applyNonce) return;
    if (immediate) {
      setDelivered({ buffers, applyNonce });
      return;
    }
    const timer = setTimeout(() => setDelivered({ buffers, applyNonce }), PAGE_EDIT_DELIVERY_MS);
    return () => clearTimeout(timer);
  }, [buffers, applyNonce, delivered, immediate]);
  return immediate ? buffers : delivered.buffers;
}

function useHtmlPageProps(controller: WorkspaceController, doc: OpenDocument): HtmlPageBufferProps | null {
  const entry = doc.path;
  const isHtml = doc.format === 'html';
  const stored = useWorkspaceState(controller, (s) => (isHtml ? s.htmlPages[entry] : undefined));
  const applyNonce = useWorkspaceState(controller, (s) => (isHtml ? (s.htmlApply[entry] ?? 0) : 0));
  const pageBuffers = useDeliveredBuffers(stored, applyNonce);
  const edit = useLiveEdit(controller.edits, entry);
  return useMemo(() => {
    if (!isHtml) return null;
    return {
      pageBuffers: pageBuffers ?? {},
      applyNonce,
      dirtyPagePaths: controller.dirtyPagePaths(entry),
      onEnsurePage: (e, page) => void controller.ensurePage(e, page),
      onPageChange: (e, page, text) => controller.pageChange(e, page, text),
      onSetActivePage: (e, page) => controller.setActivePage(e, page),
      onSavePage: (e, page, options) => controller.savePage(e, page, options),
      onDiscardPage: (e, page) => controller.discardPage(e, page),
      onReloadFromDisk: (path, options) => void controller.reload(path, options),
      initialPreviewScrollY: controller.previewScrollOf(entry),
      onPreviewScroll: (y) => controller.setPreviewScroll(entry, y),
    };
    // The stored buffers and the live edit decide the list of dirty pages.
  }, [isHtml, pageBuffers, stored, applyNonce, controller, entry, edit]);
}

interface SlotProps {
  controller: WorkspaceController;
  doc: OpenDocument;
  view: ViewMode;
  text: string;
  active: boolean;
  findBar: ReactNode;
  callbacks: PaneCallbacks;
  html: HtmlPageBufferProps | null;
}

const PaneSlot = memo(function PaneSlot({ controller, doc, view, text, active, findBar, callbacks: cb, html }: SlotProps) {
  const edits = controller.edits;
  switch (doc.format) {
    case 'web': {
      const Pane = PANES.web?.Component;
      return Pane ? <Pane doc={doc} /> : <PaneUnavailable format="web" name={doc.displayName} />;
    }
    case 'pdf': {
      const Pane = PANES.pdf?.Component;
      if (!Pane) return <PaneUnavailable format="pdf" name={doc.displayName} />;
      return (
        <Pane
          url={doc.assetUrl}
          active={active}
          initialView={doc.viewMeta}
          onViewState={cb.onViewState}
          registerPrint={cb.registerPrint}
          registerSearchProvider={cb.registerSearchProvider}
          findBar={findBar}
        />
      );
    }
    case 'docx': {
      const Pane = PANES.docx?.Component;
      if (!Pane) return <PaneUnavailable format="docx" name={doc.displayName} />;
      return (
        <Pane
          url={doc.assetUrl}
          initialBase64={doc.assetUrl ? undefined : doc.content}
          onSave={(bytes) => void controller.saveDocxBytes(doc.path, bytes)}
          onChange={cb.onBinaryChange('docx')}
          registerSave={cb.registerSave}
          registerMenu={cb.registerMenu}
          registerSearchProvider={cb.registerSearchProvider}
          findBar={findBar}
        />
      );
    }
    case 'image': {
      const Pane = PANES.image?.Component;
      if (!Pane) return <PaneUnavailable format="image" name={doc.displayName} />;
      const folder = doc.path.slice(0, Math.max(doc.path.lastIndexOf('/'), doc.path.lastIndexOf('\\')) + 1);
      return (
        <Pane
          key={folder}
          doc={doc}
          active={active}
          onChange={cb.onBinaryChange('image')}
          registerSave={cb.registerSave}
          onOpenSibling={cb.onOpenSibling}
        />
      );
    }
    case 'txt':
      return <TextPane language="plain" text={text} cb={cb} findBar={findBar} />;
    case 'html': {
      const Pane = PANES.html?.Component;
      if (!Pane || !html) return <TextPane language="html" text={text} cb={cb} findBar={findBar} />;
      return (
        <Pane
          entryPath={doc.path}
          view={view}
          text={text}
          onChange={cb.onChange}
          registerSearchProvider={cb.registerSearchProvider}
          findBar={findBar}
          onRequestFind={cb.onRequestFind}
          onOpenPath={cb.onOpenPath}
          active={active}
          {...html}
        />
      );
    }
    case 'mdx': {
      const Pane = PANES.mdx?.Component;
      if (!Pane) return <TextPane language="markdown" text={text} cb={cb} findBar={findBar} />;
      return <Pane {...splitProps(doc.path, text, view, edits, cb, findBar)} onImportGranted={cb.onImportGranted} active={active} />;
    }
    default: {
      const Pane = PANES.markdown?.Component;
      if (!Pane) return <TextPane language="markdown" text={text} cb={cb} findBar={findBar} />;
      return <Pane {...splitProps(doc.path, text, view, edits, cb, findBar)} onChangeView={cb.onChangeView} />;
    }
  }
});

function splitProps(
  documentPath: string,
  text: string,
  view: ViewMode,
  edits: EditStore,
  cb: PaneCallbacks,
  findBar: ReactNode,
): SplitPaneProps {
  return {
    text,
    documentPath,
    subscribeEdits: edits.subscribeEdits,
    getEditSnapshot: edits.getEditSnapshot,
    showSource: view === 'source',
    onChange: cb.onChange,
    onSave: cb.onSave,
    registerSearchProvider: cb.registerSearchProvider,
    findBar,
    onOpenPath: cb.onOpenPath,
  };
}

function TextPane({ language, text, cb, findBar }: { language: 'plain' | 'markdown' | 'html'; text: string; cb: PaneCallbacks; findBar: ReactNode }) {
  const Pane = PANES.text.Component;
  return (
    <Pane
      language={language}
      text={text}
      onChange={cb.onChange}
      onSave={cb.onSave}
      registerSearchProvider={cb.registerSearchProvider}
      findBar={findBar}
    />
  );
}
