// The editing operations the toolbar and the menus run on the editor's
// document, through the library's commands, and the formatting of the
// selection they show.
import { getCachedNumberingMap, isBulletLevel } from '@eigenpal/docx-editor-core/docx';
import { createStyleResolver, type SelectionState } from '@eigenpal/docx-editor-core/prosemirror';
import {
  applyStyle,
  clearFormatting,
  clearHighlight,
  clearTextColor,
  decreaseIndent,
  decreaseListLevel,
  generateTOC,
  getHyperlinkAttrs,
  getSelectedText,
  increaseIndent,
  increaseListLevel,
  insertHyperlink,
  insertPageBreak,
  insertTable,
  removeHyperlink,
  setAlignment,
  setFontFamily,
  setFontSize,
  setHighlight,
  setHyperlink,
  setTextColor,
  toggleBold,
  toggleBulletList,
  toggleItalic,
  toggleNumberedList,
  toggleStrike,
  toggleSubscript,
  toggleSuperscript,
  toggleUnderline,
} from '@eigenpal/docx-editor-core/prosemirror/commands';
import type { Document } from '@eigenpal/docx-editor-core/types/document';
import { resolveColorToHex } from '@eigenpal/docx-editor-core/utils';
import { mapHexToHighlightName } from '@eigenpal/docx-editor-core/utils/highlightColors';
import type { Command } from 'prosemirror-state';
import type { EditorView } from 'prosemirror-view';

export type MarkCommand = 'bold' | 'italic' | 'underline' | 'strikethrough' | 'superscript' | 'subscript';
export type Alignment = 'left' | 'center' | 'right' | 'both';
export type ListKind = 'bullet' | 'numbered';

const MARKS: Record<MarkCommand, Command> = {
  bold: toggleBold,
  italic: toggleItalic,
  underline: toggleUnderline,
  strikethrough: toggleStrike,
  superscript: toggleSuperscript,
  subscript: toggleSubscript,
};

/** What the toolbar shows of the selection. */
export interface Formatting {
  styleId: string | null;
  fontFamily: string | null;
  /** Half-points. */
  fontSize: number | null;
  bold: boolean;
  italic: boolean;
  underline: boolean;
  strike: boolean;
  superscript: boolean;
  subscript: boolean;
  /** "#rrggbb". */
  color: string | null;
  highlight: string | null;
  alignment: string | null;
  list: ListKind | null;
}

export const NO_FORMATTING: Formatting = Object.freeze({
  styleId: null,
  fontFamily: null,
  fontSize: null,
  bold: false,
  italic: false,
  underline: false,
  strike: false,
  superscript: false,
  subscript: false,
  color: null,
  highlight: null,
  alignment: null,
  list: null,
});

// One style resolver per styles object: the document's styles change only when it is loaded.
const resolvers = new WeakMap<object, ReturnType<typeof createStyleResolver>>();
function resolverFor(doc: Document | null) {
  const styles = doc?.package.styles;
  if (!styles) return null;
  let resolver = resolvers.get(styles);
  if (!resolver) {
    resolver = createStyleResolver(styles);
    resolvers.set(styles, resolver);
  }
  return resolver;
}

/** The selection's formatting, falling back to its paragraph style for the font. */
export function formattingOf(selection: SelectionState | null, doc: Document | null): Formatting {
  if (!selection) return NO_FORMATTING;
  const text = selection.textFormatting;
  const paragraph = selection.paragraphFormatting;
  let fontFamily = text.fontFamily?.ascii ?? text.fontFamily?.hAnsi ?? null;
  let fontSize = text.fontSize ?? null;
  if ((!fontFamily || !fontSize) && selection.styleId) {
    const run = resolverFor(doc)?.resolveParagraphStyle(selection.styleId).runFormatting;
    fontFamily ??= run?.fontFamily?.ascii ?? run?.fontFamily?.hAnsi ?? null;
    fontSize ??= run?.fontSize ?? null;
  }
  const colour = resolveColorToHex(text.color, doc?.package.theme ?? undefined);
  let list: ListKind | null = null;
  const numPr = paragraph.numPr;
  if (numPr?.numId) {
    const level = doc?.package.numbering ? getCachedNumberingMap(doc.package.numbering).getLevel(numPr.numId, numPr.ilvl ?? 0) : null;
    // A level that shows no number (outline numbering of headings, say) is no list.
    if (level?.numFmt !== 'none') list = level && isBulletLevel(level) ? 'bullet' : 'numbered';
  }
  return {
    styleId: selection.styleId,
    fontFamily,
    fontSize,
    bold: Boolean(text.bold),
    italic: Boolean(text.italic),
    underline: Boolean(text.underline && text.underline.style !== 'none'),
    strike: Boolean(text.strike),
    superscript: text.vertAlign === 'superscript',
    subscript: text.vertAlign === 'subscript',
    color: colour ? `#${colour}` : null,
    highlight: text.highlight && text.highlight !== 'none' ? text.highlight : null,
    alignment: paragraph.alignment ?? null,
    list,
  };
}

/** The document's paragraph styles, as the style list offers them. */
export function paragraphStyles(doc: Document | null): { id: string; name: string }[] {
  return (doc?.package.styles?.styles ?? [])
    .filter((style) => style.type === 'paragraph' && !style.hidden && !style.semiHidden)
    .map((style) => ({ id: style.styleId, name: style.name ?? style.styleId }));
}

function run(view: EditorView, command: Command): boolean {
  view.focus();
  return command(view.state, view.dispatch);
}

export function toggleMark(view: EditorView, mark: MarkCommand): void {
  run(view, MARKS[mark]);
}

export function applyParagraphStyle(view: EditorView, doc: Document | null, styleId: string): void {
  const resolved = resolverFor(doc)?.resolveParagraphStyle(styleId);
  run(
    view,
    resolved
      ? applyStyle(styleId, {
          paragraphFormatting: resolved.paragraphFormatting,
          runFormatting: resolved.runFormatting,
          numbering: doc?.package.numbering ? getCachedNumberingMap(doc.package.numbering) : null,
        })
      : applyStyle(styleId),
  );
}

export const fontFamily = (view: EditorView, name: string) => run(view, setFontFamily(name));
/** `halfPoints` as Word keeps sizes. */
export const fontSize = (view: EditorView, halfPoints: number) => run(view, setFontSize(halfPoints));
/** Six hex digits; null takes the colour off. */
export const textColour = (view: EditorView, hex: string | null) => run(view, hex ? setTextColor({ rgb: hex }) : clearTextColor);
/** Six hex digits, written as Word's named highlight where one matches; null takes it off. */
export const highlight = (view: EditorView, hex: string | null) => run(view, hex ? setHighlight(mapHexToHighlightName(hex) || hex) : clearHighlight);
export const clearAll = (view: EditorView) => run(view, clearFormatting);
export const align = (view: EditorView, alignment: Alignment) => run(view, setAlignment(alignment));
export const toggleList = (view: EditorView, kind: ListKind) => run(view, kind === 'bullet' ? toggleBulletList : toggleNumberedList);
export const indent = (view: EditorView) => run(view, increaseListLevel) || run(view, increaseIndent());
export const outdent = (view: EditorView) => run(view, decreaseListLevel) || run(view, decreaseIndent());
export const table = (view: EditorView, rows: number, columns: number) => run(view, insertTable(rows, columns));
export const pageBreak = (view: EditorView) => run(view, insertPageBreak);
export const tableOfContents = (view: EditorView) => run(view, generateTOC);

export interface LinkTarget {
  /** The selected text, offered as the link's text. */
  text: string;
  /** The link under the selection, when it is in one. */
  href: string | null;
  tooltip: string | null;
}

export function linkAt(view: EditorView): LinkTarget {
  const attrs = getHyperlinkAttrs(view.state);
  return { text: getSelectedText(view.state), href: attrs?.href ?? null, tooltip: attrs?.tooltip ?? null };
}

/** Makes the selection a link to `href`, or inserts `text` as one where nothing is selected. */
export function link(view: EditorView, href: string, text: string, tooltip?: string): void {
  if (view.state.selection.empty) {
    if (text) run(view, insertHyperlink(text, href, tooltip));
  } else run(view, setHyperlink(href, tooltip));
}

export const unlink = (view: EditorView) => run(view, removeHyperlink);
