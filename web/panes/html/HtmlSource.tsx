// An HTML document shown as its source, in the text editor, until the pane that
// renders the page is part of the build.
import TextEditor from '../text-editor/TextEditor';
import type { HtmlDocumentProps } from '../../shell/services';

/** Without a save of its own, the editor leaves Ctrl+S to the app, which saves the document's pages. */
export default function HtmlSource({ text, onChange, registerSearchProvider, findBar }: HtmlDocumentProps) {
  return <TextEditor language="html" text={text} onChange={onChange} registerSearchProvider={registerSearchProvider} findBar={findBar} />;
}
