// The pages dialog of whichever HTML document is asking.
import { useState } from 'react';
import type { PaneHooksContext } from '../../shell/services';
import { HtmlPagesDialog } from './PagesDialog';
import { answerPages, dirtyPagePaths, sliceOf, type PagesDialogMode } from './pages';

export function PagesQuestions({ context, paneState }: { context: PaneHooksContext; paneState: Readonly<Record<string, unknown>> }) {
  const asking = Object.entries(paneState).find(([, slice]) => sliceOf(slice).prompt !== undefined);
  if (!asking) return null;
  const [entry, slice] = asking;
  return <PagesQuestion key={entry} context={context} entry={entry} mode={sliceOf(slice).prompt!} currentPage={sliceOf(slice).activePage ?? entry} />;
}

function PagesQuestion({ context, entry, mode, currentPage }: { context: PaneHooksContext; entry: string; mode: PagesDialogMode; currentPage: string }) {
  // The list is taken when the dialog opens.
  const [pages] = useState(() => dirtyPagePaths(entry, context));
  return <HtmlPagesDialog entry={entry} mode={mode} pages={pages} currentPage={currentPage} onAnswer={(choice) => void answerPages(entry, choice, context)} />;
}
