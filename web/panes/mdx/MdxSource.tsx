// An MDX document shown as its source, in the text editor, until the pane that
// compiles and renders it is part of the build.
import TextEditor from '../text-editor/TextEditor';
import type { MdxSplitPaneProps } from '../../shell/services';

export default function MdxSource({ text, onChange, onSave, registerSearchProvider, findBar }: MdxSplitPaneProps) {
  return <TextEditor language="markdown" text={text} onChange={onChange} onSave={onSave} registerSearchProvider={registerSearchProvider} findBar={findBar} />;
}
