// The highlighter itself: created on first use with a light and a dark theme and no languages;
// each fence language's grammar is loaded the first time it is asked for. It runs in the
// highlighting worker (or in the page where no worker can start).
import type { HighlighterCore } from '@shikijs/core';
import { GRAMMARS, grammarName } from './languages';

/** The language of code that is shown without colours. */
export const PLAIN = 'text';

/**
 * How long one line may take to tokenise. The first line of a language also pays for preparing
 * its grammar's patterns, which takes well over the library's default on a slow machine.
 */
const LINE_TIME_LIMIT_MS = 5000;
/** Longer lines are not tokenised. */
const MAX_LINE_LENGTH = 20_000;

let highlighter: Promise<HighlighterCore> | null = null;
const loading = new Map<string, Promise<boolean>>();

function createHighlighter(): Promise<HighlighterCore> {
  highlighter ??= (async () => {
    const [{ createHighlighterCore }, { createJavaScriptRegexEngine }, dark, light] = await Promise.all([
      import('@shikijs/core'),
      import('@shikijs/engine-javascript'),
      import('@shikijs/themes/github-dark'),
      import('@shikijs/themes/github-light'),
    ]);
    return createHighlighterCore({ themes: [dark.default, light.default], langs: [], engine: createJavaScriptRegexEngine() });
  })();
  return highlighter;
}

/** Loads the grammar once; answers whether it is there. */
function loadGrammar(core: HighlighterCore, name: string): Promise<boolean> {
  let done = loading.get(name);
  if (!done) {
    done = GRAMMARS[name]()
      .then((module) => core.loadLanguage(module.default))
      .then(
        () => true,
        () => false,
      );
    loading.set(name, done);
  }
  return done;
}

/** The code as HTML in both themes' colours (not yet sanitised); the fence's grammar, or plain text when it has none that loads. */
export async function codeToHtml(code: string, fence: string | null | undefined): Promise<string> {
  const core = await createHighlighter();
  const name = grammarName(fence);
  const lang = name && (await loadGrammar(core, name)) ? name : PLAIN;
  return core.codeToHtml(code, {
    lang,
    themes: { light: 'github-light', dark: 'github-dark' },
    defaultColor: false,
    tokenizeTimeLimit: LINE_TIME_LIMIT_MS,
    tokenizeMaxLineLength: MAX_LINE_LENGTH,
  });
}
