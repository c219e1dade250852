// The Markdown pane: the document rendered and edited in place on the left and, in the source
// view, the source drawer on the right. Both edit one text, which goes to the workspace whole
// after every edit; the only link between the two is a protected block's jump to its source line.
import type { EditorView } from '@codemirror/view';
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef } from 'react';
import type { MarkdownSplitPaneProps } from '../../shell/services';
import { useDividerDrag } from './divider';
import { SourceDivider } from './SourceDivider';
import { HybridSurface } from './HybridSurface';
import type { HybridEditor } from './hybrid/editor';
import { sourceHeadings } from './hybrid/headings';
import { HybridSearch } from './hybrid/search';
import { useLocalText } from './localText';
import type { RenderContext } from './render/context';
import { MarkdownSourceDrawer, useMarkdownSourceDrawer } from './SourceDrawer';
import './markdown.css';

export function MarkdownSplitPane(props: MarkdownSplitPaneProps) {
  const { documentPath, showSource, onSave, registerSearchProvider, findBar } = props;
  const latest = useRef(props);
  useLayoutEffect(() => {
    latest.current = props;
  });

  // The text both surfaces show.
  const { localText, local, onEdit } = useLocalText(props);

  // The source drawer, and jumps to a source line that wait for it.
  const pendingLine = useRef<number | null>(null);
  const drawer = useMarkdownSourceDrawer(
    localText,
    (_editor: EditorView, jump) => {
      const line = pendingLine.current;
      pendingLine.current = null;
      if (line !== null) jump(line);
    },
    showSource,
  );
  const { jumpSourceToLine, editor: sourceEditor } = drawer;
  const hybrid = useRef<HybridEditor | null>(null);
  const requestSourceJump = useCallback(
    (line: number) => {
      // The source shows what was typed just before.
      hybrid.current?.flush();
      if (latest.current.showSource && sourceEditor.current) {
        jumpSourceToLine(line);
        return;
      }
      pendingLine.current = line;
      if (!latest.current.showSource) latest.current.onChangeView('source');
    },
    [jumpSourceToLine, sourceEditor],
  );
  // The source view came on while an editor already exists.
  useEffect(() => {
    if (!showSource || !sourceEditor.current || pendingLine.current === null) return;
    const line = pendingLine.current;
    pendingLine.current = null;
    jumpSourceToLine(line);
  }, [showSource, sourceEditor, jumpSourceToLine]);

  // What protected blocks are rendered with.
  const context = useMemo<RenderContext>(
    () => ({
      documentPath,
      onOpenPath: (path) => latest.current.onOpenPath(path),
      onSourceJump: requestSourceJump,
      sourceHeadings: () => sourceHeadings(local.current),
    }),
    [documentPath, requestSourceJump],
  );

  // Find: the hybrid editor's provider, or the source editor's while the source is shown.
  const search = useMemo(() => new HybridSearch(() => hybrid.current?.view.dom ?? null), []);
  const hybridProvider = useMemo(() => search.provider(), [search]);
  useEffect(() => {
    if (showSource) return;
    registerSearchProvider(hybridProvider);
    return () => {
      search.close();
      registerSearchProvider(null);
    };
  }, [showSource, registerSearchProvider, hybridProvider, search]);
  const rerunSearch = useCallback(() => queueMicrotask(() => search.rerun()), [search]);

  // Layout: the divider between the two.
  const row = useRef<HTMLDivElement>(null);
  const onDividerDown = useDividerDrag(row, drawer.setSourceWidth);
  const fullscreen = showSource && drawer.sourceFullscreen;

  return (
    <div ref={row} data-tl-markdown-pane="" className="flex h-full min-h-0 w-full flex-row">
      {!fullscreen && (
        <HybridSurface text={localText} documentPath={documentPath} context={context} onChange={onEdit} afterChange={rerunSearch} editorRef={hybrid} />
      )}
      {showSource && !fullscreen && <SourceDivider label="Resize markdown source drawer" width={drawer.sourceWidth} onPointerDown={onDividerDown} />}
      {showSource && (
        <MarkdownSourceDrawer
          {...drawer.drawerProps}
          text={localText}
          onChange={onEdit}
          onSave={onSave}
          registerSourceProvider={registerSearchProvider}
          findBar={findBar}
        />
      )}
    </div>
  );
}

export default MarkdownSplitPane;
