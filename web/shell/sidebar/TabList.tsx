// The open documents as tab rows: badge, title, dirty mark and close button.
// Each row follows its own document's live text, so typing re-renders one row.
import { useMemo, type MouseEvent } from 'react';
import { useWorkspaceState, type WorkspaceController } from '../workspace/controller';
import { useLiveEdit } from '../workspace/edits';
import { isDirty, titleFor } from '../workspace/rules';
import type { OpenDocument } from '../workspace/types';
import { FormatBadge } from './badge';

/** Pinned documents first, otherwise tab order. */
export function sidebarOrder(docs: readonly OpenDocument[], pinned: ReadonlySet<string>): OpenDocument[] {
  return [...docs].sort((a, b) => Number(pinned.has(b.path)) - Number(pinned.has(a.path)));
}

export function TabList({ controller }: { controller: WorkspaceController }) {
  const docs = useWorkspaceState(controller, (s) => s.openDocs);
  const pinned = useWorkspaceState(controller, (s) => s.pinned);
  const activePath = useWorkspaceState(controller, (s) => s.activePath);
  const ordered = useMemo(() => sidebarOrder(docs, pinned), [docs, pinned]);
  if (ordered.length === 0) {
    return <p className="px-3 py-2 text-[12.5px] text-muted">No documents open.</p>;
  }
  return (
    <ul role="list" data-tl-tab-list="" className="flex flex-col gap-px">
      {ordered.map((doc) => (
        <TabRow key={doc.tabKey} controller={controller} doc={doc} active={doc.path === activePath} />
      ))}
    </ul>
  );
}

interface RowProps {
  controller: WorkspaceController;
  doc: OpenDocument;
  active: boolean;
}

function TabRow({ controller, doc, active }: RowProps) {
  const edit = useLiveEdit(controller.edits, doc.path);
  const binaryDirty = useWorkspaceState(controller, (s) => s.docxDirty.has(doc.path) || s.imageDirty.has(doc.path));
  const pages = useWorkspaceState(controller, (s) => s.htmlPages[doc.path]);
  const dirty = useMemo(
    () =>
      isDirty(
        doc,
        {
          docxDirty: binaryDirty ? new Set([doc.path]) : new Set(),
          imageDirty: binaryDirty ? new Set([doc.path]) : new Set(),
          htmlPages: pages ? { [doc.path]: pages } : {},
        },
        () => edit,
      ),
    [doc, binaryDirty, pages, edit],
  );
  const title = titleFor(doc, edit);
  const where = doc.web ? doc.web.url : doc.path;

  const onMouseDown = (event: MouseEvent) => {
    // A middle click would otherwise start the webview's auto-scroll.
    if (event.button === 1) event.preventDefault();
  };
  const onAuxClick = (event: MouseEvent) => {
    if (event.button !== 1) return;
    event.preventDefault();
    controller.requestClose(doc.path);
  };

  return (
    <li
      data-tl-tab={doc.path}
      data-tl-active={active ? 'true' : 'false'}
      data-tl-dirty={dirty ? 'true' : 'false'}
      className={`group relative flex items-center rounded-l-md text-[13px] ${
        active ? 'bg-reader-surface text-reader-text' : 'text-chrome-muted hover:bg-chrome-hover hover:text-chrome-paper'
      }`}
    >
      {active && <span aria-hidden="true" className="absolute top-1.5 bottom-1.5 left-0 w-0.5 rounded-full bg-copper" />}
      <button
        type="button"
        title={where}
        aria-current={active ? 'page' : undefined}
        onClick={() => controller.activate(doc.path)}
        onMouseDown={onMouseDown}
        onAuxClick={onAuxClick}
        className="tl-focus flex min-w-0 flex-1 items-center gap-2.5 py-1.5 pr-1 pl-3 text-left"
      >
        <FormatBadge path={doc.path} format={doc.format} />
        <span className={`min-w-0 flex-1 truncate ${active ? 'font-medium' : ''}`}>{title}</span>
        {dirty && (
          <span data-tl-dirty-mark="" aria-label="Unsaved changes" role="img" className="h-1.5 w-1.5 shrink-0 rounded-full bg-copper" />
        )}
      </button>
      <button
        type="button"
        aria-label={`Close ${title}`}
        title={`Close ${title}`}
        data-tl-tab-close=""
        onClick={() => controller.requestClose(doc.path)}
        className={`tl-focus tl-sidebar-close mr-1 flex h-5 w-5 shrink-0 items-center justify-center rounded text-[11px] ${
          active
            ? 'text-reader-text/60 hover:bg-black/10 hover:text-reader-text'
            : 'opacity-0 group-focus-within:opacity-100 group-hover:opacity-100 hover:bg-chrome-2 hover:text-chrome-paper'
        }`}
      >
        ✕
      </button>
    </li>
  );
}
