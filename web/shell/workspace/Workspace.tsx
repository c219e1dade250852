// The window's working area: the sidebar with the open documents, the content
// plane with one layer per document, and the workspace's dialogs.
import { useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { baseName, guardWindowClose, listenCloseRequested } from '../bridge';
import { installDraftFlush } from '../saving/drafts';
import type { ToastKind } from '../toasts';
import { FindBarFloat } from '../find';
import { ContentContextMenu, DocumentStatusBar, EmptyState, TitleBar, useDistractionFree, ViewSwitch } from '../chrome';
import { AppearancePanel, Sidebar } from '../sidebar';
import { createWorkspaceController, useWorkspaceState, type WorkspaceController } from './controller';
import { CommandPalette, DocumentMenus, isMacPlatform, paletteItems, ShortcutsHelp, useGlobalShortcuts } from '../commands';
import { useSettings } from '../settings';
import { createCommandHost, useCommandContext, type ShellActions } from './commandHost';
import { WorkspaceDialogs } from './dialogs';
import { useWorkspaceFind } from './find';
import { PaneHost } from './PaneHost';
import { findTraits, preloadPane, warmTextPane } from './registry';
import { useOpenRoutes } from './routes';
import { useActiveTitles } from './titles';

export interface WorkspaceProps {
  /** Shows a short toast (info unless said otherwise). */
  notify?: (text: string, kind?: ToastKind) => void;
  /** A controller made by the caller (tests, or a shell that needs it elsewhere); one is made otherwise. */
  controller?: WorkspaceController;
  /** Opens the settings dialog (the sidebar's settings button). */
  onOpenSettings?: () => void;
  /** The `autoSave` setting, and how the status bar's switch flips it. */
  autoSave?: boolean;
  onToggleAutoSave?: () => void;
  /** The `restoreSession` setting. */
  restoreSession?: boolean;
  /** Shown over the content plane (the reading-size overlay). */
  contentOverlay?: ReactNode;
}

export function Workspace({ notify, controller: given, onOpenSettings, autoSave = false, onToggleAutoSave, restoreSession = true, contentOverlay }: WorkspaceProps) {
  const notifyRef = useRef(notify);
  useEffect(() => {
    notifyRef.current = notify;
  });
  const [own] = useState(() =>
    given ? null : createWorkspaceController({ notify: (text, kind) => notifyRef.current?.(text, kind), preload: preloadPane }),
  );
  const controller = given ?? own!;
  // The settings are in place before the start-up restore reads them.
  useEffect(() => controller.setSettings({ autoSave, restoreSession }), [controller, autoSave, restoreSession]);
  useEffect(() => void controller.startup(), [controller]);
  useEffect(() => warmTextPane(), []);
  useEffect(() => installDraftFlush(controller.saver.drafts), [controller]);
  useEffect(() => installViewStateFlush(controller), [controller]);
  useQuitGuard(controller);
  useOpenRoutes(controller);
  const restoringSession = useWorkspaceState(controller, (s) => s.restoring);
  const find = useWorkspaceFind(controller);
  const activePath = useWorkspaceState(controller, (s) => s.activePath);

  // Menus, palette and keys all run the same commands against this workspace.
  const { settings, update } = useSettings();
  const [paletteOpen, setPaletteOpen] = useState(false);
  const [helpOpen, setHelpOpen] = useState(false);
  // Escape leaves distraction-free mode only when no dialog or palette has a use for it.
  const distractionFree = useDistractionFree({ canLeaveWithEscape: () => !paletteOpen && !helpOpen && document.querySelector('[role="dialog"], [role="alertdialog"]') === null });
  const findRef = useRef(find);
  findRef.current = find;
  const shellRef = useRef<ShellActions>(null!);
  shellRef.current = {
    openSettings: () => onOpenSettings?.(),
    togglePalette: () => setPaletteOpen((open) => !open),
    openShortcutsHelp: () => setHelpOpen(true),
    toggleDistractionFree: distractionFree.toggle,
    updateSettings: update,
  };
  const host = useMemo(() => createCommandHost(controller, () => findRef.current, () => shellRef.current), [controller]);
  const commandContext = useCommandContext(controller, settings, find);
  useGlobalShortcuts(host, commandContext);
  const mac = isMacPlatform();

  const [rail, setRail] = useState(false);
  const titles = useActiveTitles(controller);
  const active = useWorkspaceState(controller, (s) => s.openDocs.find((doc) => doc.path === s.activePath) ?? null);
  const view = useWorkspaceState(controller, (s) => (s.activePath ? s.views[s.activePath] : undefined) ?? 'preview');
  const planeRef = useRef<HTMLDivElement | null>(null);
  const openSettings = onOpenSettings ?? (() => {});

  return (
    <div data-tl-workspace="" className="relative flex h-full min-h-0 w-full bg-ink text-paper">
      {/* The first stop of the Tab order, off-screen until focused. */}
      <a
        href="#tl-main-content"
        className="tl-focus absolute top-2 left-2 z-50 -translate-y-16 rounded-md bg-panel px-3 py-1.5 text-[13px] text-paper focus:translate-y-0"
      >
        Skip to content
      </a>
      {!distractionFree.active && (
        <Sidebar
          controller={controller}
          onOpenSettings={onOpenSettings}
          onCollapsedChange={setRail}
          onSearchAll={() => find.openFindAll()}
          onReorder={controller.reorder}
          appearance={<AppearancePanel onMoreSettings={openSettings} />}
        />
      )}
      <div className="flex min-w-0 flex-1 flex-col">
        {!distractionFree.active && (
          <TitleBar
            title={titles?.window ?? null}
            railMode={rail}
            menus={<DocumentMenus host={host} context={commandContext} mac={mac} />}
            viewSwitch={active ? <ViewSwitch format={active.format} view={view} onChange={(next) => controller.onChangeView(next)} /> : null}
          />
        )}
        <div ref={planeRef} className="relative flex min-h-0 flex-1">
          <ContentPlane
            controller={controller}
            restoring={restoringSession}
            findBar={find.findBar}
            providerKind={activePath ? find.getProvider(activePath)?.kind : undefined}
            overlay={contentOverlay}
          />
        </div>
        {!distractionFree.active && (
          <DocumentStatusBar
            controller={controller}
            autoSave={autoSave}
            onToggleAutoSave={onToggleAutoSave ?? (() => {})}
            onSave={(path) => void controller.saveCommand(path)}
            onCopy={(path) => void controller.copyContents(path)}
          />
        )}
      </div>
      <ContentContextMenu plane={() => planeRef.current} onCopyContents={active ? () => void controller.copyContents(active.path) : null} />
      <WorkspaceDialogs controller={controller} />
      {paletteOpen && <CommandPalette items={paletteItems(commandContext, host, mac)} onClose={() => setPaletteOpen(false)} />}
      {helpOpen && <ShortcutsHelp mac={mac} onClose={() => setHelpOpen(false)} />}
      <DropOverlay />
    </div>
  );
}

/**
 * While the workspace is mounted, a request to close the window comes to it
 * first, so unsaved work can hold the window open.
 */
function useQuitGuard(controller: WorkspaceController): void {
  useEffect(() => {
    let live = true;
    let stop: (() => void) | null = null;
    void (async () => {
      try {
        const unlisten = await listenCloseRequested(() => controller.onCloseRequested());
        if (!live) {
          unlisten();
          return;
        }
        stop = unlisten;
        await guardWindowClose(true);
      } catch (err) {
        console.error('[tessel] guarding the window close failed', err);
      }
    })();
    return () => {
      live = false;
      stop?.();
      void guardWindowClose(false);
    };
  }, [controller]);
}

/** Where the user left each document is written before the page goes away (quit, reload). */
function installViewStateFlush(controller: WorkspaceController): () => void {
  const flush = () => controller.flushAllViewState();
  window.addEventListener('pagehide', flush);
  window.addEventListener('beforeunload', flush);
  return () => {
    window.removeEventListener('pagehide', flush);
    window.removeEventListener('beforeunload', flush);
  };
}

interface ContentPlaneProps {
  controller: WorkspaceController;
  restoring: boolean;
  findBar: ReactNode;
  providerKind?: string;
  overlay?: ReactNode;
}

function ContentPlane({ controller, restoring, findBar, providerKind, overlay }: ContentPlaneProps) {
  const openingPath = useWorkspaceState(controller, (s) => s.openingPath);
  const active = useWorkspaceState(controller, (s) => s.openDocs.find((doc) => doc.path === s.activePath) ?? null);
  const anyOpen = useWorkspaceState(controller, (s) => s.openDocs.length > 0);
  const view = useWorkspaceState(controller, (s) => (s.activePath ? s.views[s.activePath] : undefined) ?? 'preview');
  const find = active ? findTraits(active.format, view) : null;
  const floatFindBar = findBar !== null && find !== null && find.placement(providerKind) === 'float';
  return (
    <main data-tl-content-plane="" className="relative min-w-0 flex-1 overflow-hidden bg-reader-surface text-reader-text">
      <PaneHost controller={controller} findBar={floatFindBar ? null : findBar} />
      {active === null &&
        (restoring && anyOpen ? (
          <div data-tl-restoring="" role="status" className="absolute inset-0 flex items-center justify-center text-[13px] text-muted">
            Restoring session…
          </div>
        ) : (
          <EmptyState controller={controller} />
        ))}
      {floatFindBar && <FindBarFloat top={find.floatTop}>{findBar}</FindBarFloat>}
      {openingPath !== null && <OpeningStrip path={openingPath} />}
      {overlay}
    </main>
  );
}

/** Long reads (up to the 20 MiB text limit) show this while the window stays responsive. */
function OpeningStrip({ path }: { path: string }) {
  return (
    <div
      role="status"
      aria-live="polite"
      data-tl-opening={path}
      className="absolute inset-x-0 top-0 z-40 overflow-hidden border-b border-line bg-panel/95 text-paper shadow-sm backdrop-blur"
    >
      <div className="flex items-center gap-2.5 px-4 py-1.5 text-[12.5px]">
        <span aria-hidden="true" className="h-3 w-3 animate-spin rounded-full border-[1.5px] border-muted border-t-copper" />
        <span className="truncate">Opening {baseName(path) || path}…</span>
      </div>
      <div aria-hidden="true" className="h-0.5 w-full animate-pulse bg-copper/60" />
    </div>
  );
}

function carriesFiles(event: DragEvent): boolean {
  return Array.from(event.dataTransfer?.types ?? []).includes('Files');
}

/** "Drop to open" while files are dragged over the window; the backend receives the drop itself. */
function DropOverlay() {
  const [shown, setShown] = useState(false);
  useEffect(() => {
    // Entering a child fires enter before the parent's leave, so a depth count keeps the overlay steady.
    let depth = 0;
    const enter = (event: DragEvent) => {
      if (!carriesFiles(event)) return;
      depth += 1;
      setShown(true);
    };
    const leave = (event: DragEvent) => {
      if (!carriesFiles(event)) return;
      depth = Math.max(0, depth - 1);
      if (depth === 0) setShown(false);
    };
    const over = (event: DragEvent) => {
      if (carriesFiles(event)) event.preventDefault();
    };
    const drop = () => {
      depth = 0;
      setShown(false);
    };
    window.addEventListener('dragenter', enter);
    window.addEventListener('dragleave', leave);
    window.addEventListener('dragover', over);
    window.addEventListener('drop', drop);
    return () => {
      window.removeEventListener('dragenter', enter);
      window.removeEventListener('dragleave', leave);
      window.removeEventListener('dragover', over);
      window.removeEventListener('drop', drop);
    };
  }, []);
  if (!shown) return null;
  return (
    <div
      data-tl-drop-overlay=""
      className="pointer-events-none fixed inset-0 z-[60] flex items-center justify-center border-2 border-dashed border-copper bg-copper/10"
    >
      <span className="rounded-lg bg-panel px-4 py-2 text-[14px] font-medium text-paper shadow-lg">Drop to open</span>
    </div>
  );
}
