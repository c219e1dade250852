// Code highlighting: one highlighter for the whole front end, created on first use with a light
// and a dark theme and no languages; each language's grammar is loaded the first time a fence
// names it. The result carries both themes' colours, and the style sheet picks one by the
// page's theme. Highlighted HTML is sanitised and the last 64 results are kept.
import type { HighlighterCore } from '@shikijs/core';
import { sanitizeHtml } from './sanitize';
import { GRAMMARS, grammarName } from './languages';

/** The language of code that is shown without colours. */
export const PLAIN = 'text';

export const HIGHLIGHT_CACHE_SIZE = 64;

let highlighter: Promise<HighlighterCore> | null = null;
const loading = new Map<string, Promise<boolean>>();
const cache = new Map<string, string>();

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

/** The language code is highlighted in: the fence's grammar when it loads, else plain text. */
async function languageFor(core: HighlighterCore, fence: string | null | undefined): Promise<string> {
  const name = grammarName(fence);
  return name && (await loadGrammar(core, name)) ? name : PLAIN;
}

/** The cache key of a code snippet. */
export function cacheKey(language: string | null | undefined, code: string): string {
  return `${language || PLAIN}::${code}`;
}

/** A result kept, if any. */
export function cachedHighlight(language: string | null | undefined, code: string): string | undefined {
  return cache.get(cacheKey(language, code));
}

function remember(key: string, html: string): void {
  cache.set(key, html);
  // The oldest inserted goes first.
  if (cache.size > HIGHLIGHT_CACHE_SIZE) cache.delete(cache.keys().next().value!);
}

/** The code as sanitised HTML in both themes' colours; rejects when highlighting fails. */
export async function highlight(code: string, fence: string | null | undefined): Promise<string> {
  const key = cacheKey(fence, code);
  const hit = cache.get(key);
  if (hit !== undefined) return hit;
  const core = await createHighlighter();
  const lang = await languageFor(core, fence);
  const html = sanitizeHtml(core.codeToHtml(code, { lang, themes: { light: 'github-light', dark: 'github-dark' }, defaultColor: false }));
  remember(key, html);
  return html;
}
