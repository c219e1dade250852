// One layer per open document inside the content plane. Every layer stays
// mounted while its tab is open, so switching tabs keeps each pane's scroll,
// undo history and rendered pages; only the active one is visible. Which pane a
// layer hosts, and what it hands the pane, comes from the pane's descriptor.
import { lazy, memo, Suspense, useEffect, useMemo, useRef, useState, type ComponentType, type ReactNode } from 'react';
import { logEvent } from '../diagnostics';
import { ErrorBoundary } from '../ErrorBoundary';
import { traitsOf } from '../formats';
import { afterTwoFrames } from '../paint';
import { useWorkspaceState, type WorkspaceController } from './controller';
import type { PaneCallbacks, PaneContext, PaneDescriptor } from './descriptor';
import { useLiveEdit } from './edits';
import { EncodingBanner, PaneSkeleton, PaneUnavailable } from './frames';
import { loadedPane, loadPane, paneFor } from './registry';
import type { OpenDocument, ViewMode } from './types';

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
  const pane = paneFor(format);
  const view = useWorkspaceState(controller, (s) => s.views[path] ?? 'preview');
  const [shown, setShown] = useState(false);
  const layer = useRef<HTMLDivElement>(null);
  const layerScrolls = !pane.scrollsItself;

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
    if (!active || !shown || !layerScrolls) return;
    const frame = requestAnimationFrame(() => {
      const scroll = controller.getState().viewMeta[path]?.scroll;
      if (layer.current && typeof scroll === 'number') layer.current.scrollTop = scroll;
    });
    return () => cancelAnimationFrame(frame);
  }, [active, shown, layerScrolls, path, controller]);

  useEffect(() => {
    if (shown) logEvent('viewer:route', `${format}:${view}:${doc.displayName}`);
  }, [shown, format, view, doc.displayName]);

  const onScroll = () => {
    if (!active || !layerScrolls || !layer.current) return;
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
      data-tl-zoom={active ? (pane.zoom(view) ?? 'none') : undefined}
      onScroll={onScroll}
      className={`absolute inset-0 flex flex-col outline-none ${layerScrolls ? 'overflow-auto' : 'overflow-hidden'} ${
        active ? 'visible z-10' : 'pointer-events-none invisible z-0'
      }`}
    >
      {shown && (
        <>
          {/* Above the pane, never over it: the pane's first lines stay in view. */}
          {traitsOf(format).textReplaceable && <EncodingBanner lossy={doc.lossy} encoding={doc.encoding} />}
          <div data-tl-pane-slot="" className={layerScrolls ? 'flex-[1_0_auto]' : 'min-h-0 flex-1'}>
            <ErrorBoundary label={`${doc.displayName || format} viewer`} resetKey={`${path}:${format}`}>
              <Suspense fallback={<PaneSkeleton />}>
                <RoutedPane key={pane.name} pane={pane} controller={controller} doc={doc} view={view} active={active} findBar={findBar} />
              </Suspense>
            </ErrorBoundary>
          </div>
        </>
      )}
    </div>
  );
}

/**
 * A document's pane callbacks. View state, printing and the Word menus belong to the pane in
 * front: what a hidden pane reports or registers does not count (it may always withdraw).
 */
export function paneCallbacks(controller: WorkspaceController, path: string): PaneCallbacks {
  const isActive = () => controller.getState().activePath === path;
  return {
    registerSearchProvider: (provider) => controller.registerSearchProvider(path, provider),
    onChange: (text) => controller.onTextChange(path, text),
    onSave: () => void controller.saveCommand(path),
    onOpenPath: (target, options) => void controller.open(target, options),
    onChangeView: (view) => controller.onChangeView(view),
    onChanged: () => controller.markChanged(path),
    registerSave: (fn) => controller.registerSave(path, fn),
    onViewState: (partial) => {
      if (isActive()) controller.updateViewMeta(path, partial);
    },
    registerPrint: (fn) => {
      if (fn === null || isActive()) controller.registerPrint(path, fn);
    },
    registerMenu: (api) => {
      if (api === null || isActive()) controller.registerDocxMenu(path, api);
    },
    onRequestFind: () => window.dispatchEvent(new Event('tessel:open-find')),
    onOpenSibling: (from, to) => void controller.openImageSibling(from, to),
    onReloadFromDisk: (target, options) => void controller.reload(target, options),
  };
}

/** The pane's callbacks, made once per document so that memoised panes keep them. */
function usePaneCallbacks(controller: WorkspaceController, path: string): PaneCallbacks {
  return useMemo(() => paneCallbacks(controller, path), [controller, path]);
}

// eslint-disable-next-line @typescript-eslint/no-explicit-any
type AnyComponent = ComponentType<any>;
const lazyComponents = new WeakMap<PaneDescriptor, AnyComponent>();

/**
 * The component of a pane: itself when its code is already in (the workspace loads it as the file
 * opens), so the pane renders without suspending and without waiting out the reveal delay of a
 * suspended tree; otherwise a lazy one, made once per pane.
 */
function componentOf(pane: PaneDescriptor): AnyComponent | null {
  const load = pane.load;
  if (!load) return null;
  const ready = loadedPane(load);
  if (ready) return ready;
  let component = lazyComponents.get(pane);
  if (!component) {
    component = lazy(() => loadPane(load));
    lazyComponents.set(pane, component);
  }
  return component;
}

interface RouteProps {
  pane: PaneDescriptor;
  controller: WorkspaceController;
  doc: OpenDocument;
  view: ViewMode;
  active: boolean;
  findBar: ReactNode;
}

function RoutedPane({ pane, controller, doc, view, active, findBar }: RouteProps) {
  const path = doc.path;
  const callbacks = usePaneCallbacks(controller, path);
  const edit = useLiveEdit(controller.edits, path);
  // What the pane starts from; later view state is the pane's own.
  const [viewMeta] = useState(() => controller.getState().viewMeta[path]);
  const context: PaneContext = {
    doc,
    view,
    text: edit ?? doc.content,
    active,
    findBar,
    viewMeta,
    callbacks,
    edits: controller.edits,
    useSlice: (select) => useWorkspaceState(controller, (s) => select(s.paneState[path])), // eslint-disable-line react-hooks/rules-of-hooks
    hooks: controller.hooks,
  };
  const props = pane.useProps(context);
  // Chosen once: a pane whose component changed from the lazy one to itself would be mounted afresh.
  const [Component] = useState(() => componentOf(pane));
  if (!Component) return <PaneUnavailable format={doc.format} name={doc.displayName} />;
  return <PaneSlot key={pane.key?.(doc)} Component={Component} props={props} />;
}

function shallowEqual(a: Record<string, unknown>, b: Record<string, unknown>): boolean {
  const keys = Object.keys(a);
  return keys.length === Object.keys(b).length && keys.every((key) => Object.is(a[key], b[key]));
}

/** Renders the pane only when something it receives changed: its descriptor decides what it receives. */
const PaneSlot = memo(
  function PaneSlot({ Component, props }: { Component: AnyComponent; props: Record<string, unknown> }) {
    return <Component {...props} />;
  },
  (before, after) => before.Component === after.Component && shallowEqual(before.props, after.props),
);
