// Assembles the editor's extensions. Every option lives in its own compartment,
// so a change of language, settings or mode touches only its part of the state.
import { autocompletion, closeBrackets, closeBracketsKeymap, completionKeymap } from '@codemirror/autocomplete';
import { defaultKeymap, history, historyKeymap, indentLess, indentMore, toggleComment } from '@codemirror/commands';
import { html } from '@codemirror/lang-html';
import { jsxLanguage, tsxLanguage } from '@codemirror/lang-javascript';
import { markdown } from '@codemirror/lang-markdown';
import {
  bracketMatching,
  defaultHighlightStyle,
  foldKeymap,
  indentOnInput,
  syntaxHighlighting,
  type Language,
} from '@codemirror/language';
import { linter, lintKeymap } from '@codemirror/lint';
import { highlightSelectionMatches } from '@codemirror/search';
import { Compartment, EditorState, Prec, type Extension } from '@codemirror/state';
import {
  drawSelection,
  EditorView,
  highlightActiveLine,
  keymap,
  rectangularSelection,
  crosshairCursor,
  type KeyBinding,
} from '@codemirror/view';
import { sourceDiagnostics } from './diagnostics';
import { plainGutters, sourceGutters } from './gutters';
import { invisibleChars } from './invisibles';
import type { Density, SourceLanguage } from './language';
import { searchHighlight } from './search';
import { baseTheme, densityTheme, sourceHighlight } from './theme';

/** Languages of fenced code in Markdown, by the fence's info word. */
const FENCE_LANGUAGES: Record<string, Language> = {
  javascript: jsxLanguage,
  js: jsxLanguage,
  jsx: jsxLanguage,
  mjs: jsxLanguage,
  cjs: jsxLanguage,
  typescript: tsxLanguage,
  ts: tsxLanguage,
  tsx: tsxLanguage,
};

export function fenceLanguage(info: string): Language | null {
  const word = info.trim().split(/\s+/)[0]?.toLowerCase() ?? '';
  return FENCE_LANGUAGES[word] ?? null;
}

export function languageSupport(language: SourceLanguage): Extension {
  if (language === 'markdown') return markdown({ codeLanguages: fenceLanguage });
  if (language === 'html') return html({ autoCloseTags: true, selfClosingTags: true });
  return [];
}

/** The commands the key bindings reach; they read the editor's current options. */
export interface EditorActions {
  save(view: EditorView): boolean;
  format(view: EditorView): boolean;
  /** Escape was pressed: the next Tab leaves the editor. */
  armLeave(): void;
  /** Consumes the leave flag; true when the Tab should move focus on. */
  takeLeave(): boolean;
  /** Markdown bindings (bold, italic, link); empty in other languages. */
  markdownBindings(): readonly KeyBinding[];
}

export interface EditorOptions {
  language: SourceLanguage;
  density: Density;
  readOnly: boolean;
  spellcheck: boolean;
  wrap: boolean;
  invisibles: boolean;
  focusMode: boolean;
  typewriter: boolean;
  /** The document is too large for the whole-document extras. */
  large: boolean;
}

export function bindings(actions: EditorActions, language: SourceLanguage): Extension {
  const own: KeyBinding[] = [
    // Without a save of its own the editor leaves the key to the app.
    { key: 'Mod-s', run: (view) => actions.save(view) },
    { key: 'Shift-Alt-f', run: (view) => actions.format(view) },
    { key: 'Mod-/', run: toggleComment },
    {
      key: 'Escape',
      run: () => {
        actions.armLeave();
        return false;
      },
    },
    { key: 'Tab', run: (view) => (actions.takeLeave() ? false : indentMore(view)), shift: indentLess },
    ...(language === 'markdown' ? actions.markdownBindings() : []),
  ];
  return [
    keymap.of(own),
    keymap.of([...defaultKeymap, ...historyKeymap, ...closeBracketsKeymap, ...completionKeymap, ...lintKeymap, ...foldKeymap]),
  ];
}

export function gutterSet(options: EditorOptions): Extension {
  return options.language === 'plain' ? plainGutters() : sourceGutters(!options.large);
}

export function completion(options: EditorOptions): Extension {
  return autocompletion({
    activateOnTyping: options.language !== 'plain' && !options.large,
    defaultKeymap: false,
    icons: false,
  });
}

export function diagnostics(options: EditorOptions): Extension {
  if (options.language === 'plain' || options.large) return [];
  const language = options.language;
  return linter((view) => sourceDiagnostics(language, view.state.doc.toString()), { delay: 350 });
}

export function theme(options: EditorOptions): Extension {
  return densityTheme(options.density);
}

export function readOnlyState(options: EditorOptions): Extension {
  return EditorState.readOnly.of(options.readOnly);
}

export function contentAttributes(options: EditorOptions): Extension {
  return EditorView.contentAttributes.of({
    spellcheck: options.spellcheck && !options.readOnly ? 'true' : 'false',
    'aria-label': 'Source editor',
  });
}

const noSideScroll = EditorView.theme({ '.cm-scroller': { overflowX: 'hidden' } });

export function wrapping(options: EditorOptions): Extension {
  return options.wrap ? [EditorView.lineWrapping, noSideScroll] : [];
}

export function invisibles(options: EditorOptions): Extension {
  return options.invisibles ? invisibleChars : [];
}

export function modes(options: EditorOptions): Extension {
  return [
    options.focusMode ? EditorView.editorAttributes.of({ class: 'tl-source-focus' }) : [],
    options.typewriter
      ? EditorState.transactionExtender.of((tr) =>
          tr.selection ? { effects: EditorView.scrollIntoView(tr.selection.main.head, { y: 'center' }) } : null,
        )
      : [],
  ];
}

/** The compartments and how each is filled from the options. */
export const parts = {
  gutters: { compartment: new Compartment(), build: gutterSet },
  completion: { compartment: new Compartment(), build: completion },
  diagnostics: { compartment: new Compartment(), build: diagnostics },
  theme: { compartment: new Compartment(), build: theme },
  readOnly: { compartment: new Compartment(), build: readOnlyState },
  attributes: { compartment: new Compartment(), build: contentAttributes },
  wrapping: { compartment: new Compartment(), build: wrapping },
  invisibles: { compartment: new Compartment(), build: invisibles },
  modes: { compartment: new Compartment(), build: modes },
} as const;

export type PartName = keyof typeof parts;

/** The compartments whose content depends on the language and keymap. */
export const languagePart = new Compartment();
export const keymapPart = new Compartment();

/** The full extension list, in the order the editor expects. */
export function editorExtensions(options: EditorOptions, actions: EditorActions, extra: Extension[]): Extension[] {
  const part = (name: PartName) => parts[name].compartment.of(parts[name].build(options));
  return [
    history(),
    drawSelection(),
    rectangularSelection(),
    crosshairCursor(),
    highlightActiveLine(),
    indentOnInput(),
    bracketMatching(),
    closeBrackets(),
    part('completion'),
    syntaxHighlighting(sourceHighlight),
    syntaxHighlighting(defaultHighlightStyle, { fallback: true }),
    highlightSelectionMatches(),
    searchHighlight,
    part('gutters'),
    part('diagnostics'),
    baseTheme,
    part('theme'),
    part('readOnly'),
    part('attributes'),
    part('wrapping'),
    part('invisibles'),
    part('modes'),
    EditorState.tabSize.of(2),
    ...extra,
    Prec.high(keymapPart.of(bindings(actions, options.language))),
    languagePart.of(languageSupport(options.language)),
  ];
}

/** The reconfiguration effects for every part whose options changed. */
export function reconfigure(previous: EditorOptions, next: EditorOptions, actions: EditorActions) {
  const effects = [];
  const changed = (keys: (keyof EditorOptions)[]) => keys.some((key) => previous[key] !== next[key]);
  const deps: Record<PartName, (keyof EditorOptions)[]> = {
    gutters: ['language', 'large'],
    completion: ['language', 'large'],
    diagnostics: ['language', 'large'],
    theme: ['density'],
    readOnly: ['readOnly'],
    attributes: ['spellcheck', 'readOnly'],
    wrapping: ['wrap'],
    invisibles: ['invisibles'],
    modes: ['focusMode', 'typewriter'],
  };
  for (const name of Object.keys(parts) as PartName[]) {
    if (changed(deps[name])) effects.push(parts[name].compartment.reconfigure(parts[name].build(next)));
  }
  if (changed(['language'])) {
    effects.push(languagePart.reconfigure(languageSupport(next.language)));
    effects.push(keymapPart.reconfigure(bindings(actions, next.language)));
  }
  return effects;
}
