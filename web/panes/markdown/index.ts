// Markdown documents in the shell, and every document of a format no other pane
// serves: a rendered view and the source, switched in the title bar.
import { FIND_IN_PANE, type MarkdownSplitPaneProps, type PaneDescriptor, type PaneContext, type SplitPaneProps } from '../../shell/services';
import { loadTextEditor } from '../text-editor';

/** The props the Markdown and MDX panes share. */
export function splitPaneProps({ doc, view, text, findBar, callbacks, edits }: PaneContext): SplitPaneProps {
  return {
    text,
    documentPath: doc.path,
    subscribeEdits: edits.subscribeEdits,
    getEditSnapshot: edits.getEditSnapshot,
    showSource: view === 'source',
    onChange: callbacks.onChange,
    onSave: callbacks.onSave,
    registerSearchProvider: callbacks.registerSearchProvider,
    findBar,
    onOpenPath: callbacks.onOpenPath,
  };
}

export const loadMarkdownPane = () => import('./MarkdownSource');

export const markdownPane: PaneDescriptor<MarkdownSplitPaneProps> = {
  name: 'markdown',
  formats: ['md', 'unknown'],
  load: loadMarkdownPane,
  preload: [loadTextEditor],
  useProps: (context) => ({ ...splitPaneProps(context), onChangeView: context.callbacks.onChangeView }),
  scrollsItself: true,
  // The source editor places the bar itself.
  find: () => FIND_IN_PANE,
  zoom: (view) => (view === 'source' ? 'source' : 'reading'),
  menus: true,
};
