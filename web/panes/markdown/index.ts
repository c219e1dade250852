// Markdown documents in the shell, and every document of a format no other pane
// serves: a rendered view and the source, switched in the title bar.
import { floatingFind, type FindTraits, type MarkdownSplitPaneProps, type PaneDescriptor, type PaneContext, type SplitPaneProps } from '../../shell/services';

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

export const loadMarkdownPane = () => import('./MarkdownSplitPane');

/** Export and sharing of the document's Markdown, in a chunk of its own. */
export const loadMarkdownOutput = () => import('./export/export');

/** In the source view the drawer's editor places the find bar; over the rendered document the workspace floats it (the MDX pane's too). */
export function markdownFind(view: string): FindTraits {
  return { ...floatingFind(), placement: () => (view === 'source' ? 'pane' : 'float') };
}

export const markdownPane: PaneDescriptor<MarkdownSplitPaneProps> = {
  name: 'markdown',
  formats: ['md', 'unknown'],
  load: loadMarkdownPane,
  useProps: (context) => ({ ...splitPaneProps(context), onChangeView: context.callbacks.onChangeView }),
  // The rendered document and the drawer scroll side by side, each on its own.
  scrollsItself: true,
  find: markdownFind,
  zoom: (view) => (view === 'source' ? 'source' : 'reading'),
  markdownOutput: loadMarkdownOutput,
  menus: true,
};
