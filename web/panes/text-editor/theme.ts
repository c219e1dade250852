// The editor's look, drawn from the app theme's custom properties so every
// preset, light or dark, applies without rebuilding the editor.
import { HighlightStyle } from '@codemirror/language';
import { EditorView } from '@codemirror/view';
import { tags as t } from '@lezer/highlight';
import type { Density } from './language';

const MONO_FACE = "'JetBrains Mono', 'Spline Sans Mono', ui-monospace, SFMono-Regular, Menlo, monospace";

const accent = (share: number) => `color-mix(in srgb, var(--copper) ${share}%, transparent)`;

export const baseTheme = EditorView.theme({
  '&': {
    height: '100%',
    color: 'var(--paper)',
    backgroundColor: 'var(--panel)',
  },
  '&.cm-focused': { outline: 'none' },
  '.cm-scroller': { fontFamily: MONO_FACE, overflow: 'auto' },
  '.cm-content': { caretColor: 'var(--copper)', tabSize: '2' },
  '.cm-cursor, .cm-dropCursor': { borderLeftColor: 'var(--copper)' },
  '.cm-activeLine': { backgroundColor: accent(6) },
  '&.cm-focused > .cm-scroller > .cm-selectionLayer .cm-selectionBackground, .cm-selectionBackground, .cm-content ::selection':
    { backgroundColor: accent(24) },
  '.cm-selectionMatch': { backgroundColor: accent(12) },
  '.cm-matchingBracket, &.cm-focused .cm-matchingBracket': {
    backgroundColor: accent(18),
    outline: `1px solid ${accent(40)}`,
  },
  '.cm-nonmatchingBracket': { color: 'var(--danger)' },
  '.cm-tl-searchMatch': { backgroundColor: accent(30), borderRadius: '2px' },
  '.cm-tl-searchMatchActive': { backgroundColor: 'var(--copper)', color: 'var(--ink)' },
  '.cm-gutters': {
    backgroundColor: 'var(--panel)',
    color: 'var(--muted)',
    border: 'none',
    borderRight: '1px solid var(--line)',
  },
  '.cm-activeLineGutter': { backgroundColor: accent(8), color: 'var(--paper)' },
  '.cm-lineNumbers .cm-gutterElement': { padding: '0 6px 0 8px', cursor: 'pointer' },
  '.cm-foldGutter': { width: '0.7rem' },
  '.cm-foldGutter .cm-gutterElement': { cursor: 'pointer', color: 'var(--muted)' },
  '.cm-tl-lineSelect': { width: '1.15rem', cursor: 'pointer', borderRight: 'none' },
  '.cm-foldPlaceholder': {
    backgroundColor: accent(12),
    border: `1px solid ${accent(30)}`,
    color: 'var(--muted)',
    padding: '0 4px',
  },
  '.cm-tl-invisibleChar': { position: 'relative' },
  '.cm-tl-invisibleChar::before': {
    content: 'attr(data-tl-ch)',
    position: 'absolute',
    left: '0',
    top: '0',
    color: 'var(--muted)',
    opacity: '0.7',
    pointerEvents: 'none',
  },
  '.cm-lintRange-info': {
    backgroundImage: 'none',
    textDecoration: 'underline dotted var(--muted)',
    textUnderlineOffset: '3px',
  },
  '.cm-lintRange-warning': {
    backgroundImage: 'none',
    textDecoration: 'underline wavy var(--danger)',
    textUnderlineOffset: '3px',
  },
  '.cm-tooltip': {
    backgroundColor: 'var(--panel)',
    color: 'var(--paper)',
    border: '1px solid var(--line)',
    borderRadius: '6px',
  },
  '.cm-tooltip-autocomplete > ul > li[aria-selected]': { backgroundColor: accent(22), color: 'var(--paper)' },
  '.cm-diagnostic-info': { borderLeftColor: 'var(--muted)' },
  '.cm-diagnostic-warning': { borderLeftColor: 'var(--danger)' },
  '.cm-panels': { backgroundColor: 'var(--panel)', color: 'var(--paper)', borderColor: 'var(--line)' },
  // Focus mode: every line but the caret's recedes.
  '&.tl-source-focus .cm-line:not(.cm-activeLine)': { opacity: '0.62' },
});

/** Face, size, leading and padding for each density. */
export function densityTheme(density: Density): ReturnType<typeof EditorView.theme> {
  if (density === 'reading') {
    return EditorView.theme({
      '.cm-scroller': { fontFamily: 'var(--doc-font)', fontSize: 'var(--doc-size)', lineHeight: 'var(--doc-leading)' },
      '.cm-content': { padding: '14px 0 72px' },
      '.cm-line': { padding: '0 20px' },
    });
  }
  if (density === 'plain') {
    return EditorView.theme({
      '.cm-scroller': { fontSize: '13px', lineHeight: '1.58' },
      '.cm-content': { padding: '14px 0 72px' },
      '.cm-line': { padding: '0 20px' },
    });
  }
  return EditorView.theme({
    '.cm-scroller': { fontSize: 'var(--source-size)', lineHeight: '1.46' },
    '.cm-content': { padding: '10px 0 72px' },
    '.cm-line': { padding: '0 14px' },
  });
}

const mix = (name: string, share: number, base = 'var(--paper)') => `color-mix(in srgb, var(${name}) ${share}%, ${base})`;

/** Syntax colours: accent, paper and muted mixes, so they follow the theme. */
export const sourceHighlight = HighlightStyle.define([
  { tag: [t.heading1, t.heading2, t.heading3], color: mix('--copper', 85), fontWeight: '700' },
  { tag: [t.heading4, t.heading5, t.heading6, t.heading], color: mix('--copper', 70), fontWeight: '600' },
  { tag: t.tagName, color: mix('--copper', 80) },
  { tag: t.attributeName, color: mix('--copper', 55) },
  { tag: [t.attributeValue, t.string], color: mix('--muted', 60, 'var(--copper)') },
  { tag: [t.comment, t.lineComment, t.blockComment], color: 'var(--muted)', fontStyle: 'italic' },
  { tag: [t.punctuation, t.angleBracket, t.processingInstruction, t.contentSeparator], color: 'var(--muted)' },
  { tag: t.list, color: mix('--copper', 65) },
  { tag: t.quote, color: mix('--muted', 80), fontStyle: 'italic' },
  { tag: [t.link, t.url], color: 'var(--copper)', textDecoration: 'underline' },
  { tag: t.monospace, color: mix('--copper', 45), fontFamily: MONO_FACE },
  { tag: t.strong, fontWeight: '700' },
  { tag: t.emphasis, fontStyle: 'italic' },
  { tag: t.strikethrough, textDecoration: 'line-through' },
  { tag: [t.keyword, t.operatorKeyword, t.modifier], color: mix('--copper', 75) },
  { tag: [t.number, t.bool, t.atom], color: mix('--copper', 55, 'var(--muted)') },
]);
