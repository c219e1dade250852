// A Markdown document shown as its source, in the text editor, until the pane
// that renders it is part of the build.
import TextEditor from '../text-editor/TextEditor';
import type { MarkdownSplitPaneProps } from '../../shell/services';

export default function MarkdownSource({ text, onChange, onSave, registerSearchProvider, findBar }: MarkdownSplitPaneProps) {
  return <TextEditor language="markdown" text={text} onChange={onChange} onSave={onSave} registerSearchProvider={registerSearchProvider} findBar={findBar} />;
}
