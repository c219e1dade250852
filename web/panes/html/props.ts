// The page-buffer props of the HTML pane, built from the entry's slice.
import { useMemo } from 'react';
import type { HtmlPageBufferProps, PaneContext } from '../../shell/services';
import { useDeliveredBuffers } from './delivery';
import { discardPage, dirtyPagePaths, ensurePage, pageChange, savePage, setActivePage, setPreviewScroll, sliceOf } from './pages';

export function usePageBufferProps({ doc, text, useSlice, hooks, callbacks }: PaneContext): HtmlPageBufferProps {
  const entry = doc.path;
  const stored = useSlice((slice) => sliceOf(slice).pages);
  const applyNonce = useSlice((slice) => sliceOf(slice).apply);
  const pageBuffers = useDeliveredBuffers(stored, applyNonce);
  const actions = useMemo(
    () => ({
      onEnsurePage: (e: string, page: string) => void ensurePage(e, page, hooks),
      onPageChange: (e: string, page: string, typed: string) => pageChange(e, page, typed, hooks),
      onSetActivePage: (e: string, page: string) => setActivePage(e, page, hooks),
      onSavePage: (e: string, page: string, options?: { silent?: boolean }) => savePage(e, page, options ?? {}, hooks),
      onDiscardPage: (e: string, page: string) => discardPage(e, page, hooks),
      onReloadFromDisk: callbacks.onReloadFromDisk,
      onPreviewScroll: (y: number) => setPreviewScroll(entry, y, hooks),
    }),
    [entry, hooks, callbacks],
  );
  // The preview starts where it was left while the tab stayed open.
  const [initialPreviewScrollY] = useMemo(() => [sliceOf(hooks.host.slice(entry)).previewScrollY ?? 0], [entry, hooks]);
  // The stored buffers and the live text decide the list of dirty pages; a save of the entry
  // leaves the text as it was but counts as applied.
  const dirty = useMemo(() => dirtyPagePaths(entry, hooks), [entry, hooks, stored, text, applyNonce]); // eslint-disable-line react-hooks/exhaustive-deps
  return useMemo(
    () => ({ pageBuffers: pageBuffers ?? {}, applyNonce, dirtyPagePaths: dirty, initialPreviewScrollY, ...actions }),
    [pageBuffers, applyNonce, dirty, initialPreviewScrollY, actions],
  );
}
