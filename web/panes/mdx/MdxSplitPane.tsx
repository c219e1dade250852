// The MDX pane: the document compiled with the local files it imports and rendered live in a
// sandboxed frame on the left and, in the source view, the Markdown pane's source drawer on the
// right. The drawer edits the text; the preview follows it a moment after each change.
import { useCallback, useLayoutEffect, useRef } from 'react';
import type { MdxSplitPaneProps } from '../../shell/services';
import { useDividerDrag } from '../markdown/divider';
import { useLocalText } from '../markdown/localText';
import { MarkdownSourceDrawer, useMarkdownSourceDrawer } from '../markdown/SourceDrawer';
import { SourceDivider } from '../markdown/SourceDivider';
import { MdxPreview } from './MdxPreview';
import { useMdxCompile } from './preview';

const EXPAND_TITLE = 'Expand MDX source';
const RESTORE_TITLE = 'Restore MDX split';

const noJump = () => {};

export function MdxSplitPane(props: MdxSplitPaneProps) {
  const { documentPath, showSource, onSave, registerSearchProvider, findBar, active } = props;
  const latest = useRef(props);
  useLayoutEffect(() => {
    latest.current = props;
  });

  const { localText, onEdit } = useLocalText(props);
  const drawer = useMarkdownSourceDrawer(localText, noJump, showSource);
  const onImportGranted = useCallback((entry: string, granted: string) => latest.current.onImportGranted(entry, granted), []);
  const onOpenPath = useCallback<MdxSplitPaneProps['onOpenPath']>((path, options) => latest.current.onOpenPath(path, options), []);
  const [state, dispatch] = useMdxCompile(localText, documentPath, onImportGranted);

  const row = useRef<HTMLDivElement>(null);
  const onDividerDown = useDividerDrag(row, drawer.setSourceWidth);
  const fullscreen = showSource && drawer.sourceFullscreen;

  return (
    <div ref={row} data-tl-mdx-pane="" className="flex h-full min-h-0 w-full flex-row">
      <MdxPreview
        state={state}
        dispatch={dispatch}
        documentPath={documentPath}
        hidden={fullscreen}
        inFront={!showSource}
        active={active}
        registerSearchProvider={registerSearchProvider}
        onOpenPath={onOpenPath}
        onImportGranted={onImportGranted}
      />
      {showSource && !fullscreen && <SourceDivider label="Resize MDX source drawer" width={drawer.sourceWidth} onPointerDown={onDividerDown} />}
      {showSource && (
        <MarkdownSourceDrawer
          {...drawer.drawerProps}
          expandTitle={EXPAND_TITLE}
          restoreTitle={RESTORE_TITLE}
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

export default MdxSplitPane;
