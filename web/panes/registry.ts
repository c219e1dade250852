// Every pane of the app. A pane is a folder under web/panes/ whose index
// exports one descriptor; listing it here is all the shell needs to host it.
import type { PaneDescriptor } from '../shell/services';
import { docxPane } from './docx';
import { htmlPane } from './html';
import { imagePane } from './image';
import { markdownPane } from './markdown';
import { mdxPane } from './mdx';
import { pdfPane } from './pdf';
import { textEditorPane } from './text-editor';
import { webPane } from './web';

export const PANE_DESCRIPTORS: readonly PaneDescriptor[] = [textEditorPane, markdownPane, mdxPane, htmlPane, pdfPane, docxPane, imagePane, webPane];
