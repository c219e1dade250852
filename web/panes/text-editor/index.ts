// The text editor's place in the shell: text files open in it, in the plain
// language, and it keeps where the user left the selection and the scroll.
import { FIND_IN_PANE, type PaneDescriptor, type PaneLoader, type TextEditorPaneProps } from '../../shell/services';
import { useViewStateProps } from './viewState';

/** The editor's code, which the panes with a source drawer load along with their own. */
export const loadTextEditor: PaneLoader<TextEditorPaneProps> = () => import('./TextEditor');

export const textEditorPane: PaneDescriptor<TextEditorPaneProps> = {
  name: 'text-editor',
  formats: ['txt'],
  load: loadTextEditor,
  useProps: function useTextEditorProps({ text, findBar, viewMeta, callbacks }) {
    const viewState = useViewStateProps(viewMeta, callbacks.onViewState);
    return {
      language: 'plain',
      text,
      onChange: callbacks.onChange,
      onSave: callbacks.onSave,
      registerSearchProvider: callbacks.registerSearchProvider,
      findBar,
      ...viewState,
    };
  },
  scrollsItself: true,
  find: () => FIND_IN_PANE,
  zoom: () => 'reading',
  menus: true,
};
