// Runs the blank-page fallback's looks at the laid-out pages once the editor
// is ready: the first after a while, then a few more, until one decides.
import { useEffect, useState } from 'react';
import type { EditorView } from 'prosemirror-view';
import { decideFallback, FALLBACK_EVERY_MS, FALLBACK_FIRST_MS } from './fallback';
import { isBlankPage, layoutPages } from './pages';

/** The text to show over the pages, or null. */
export function useFallback(view: EditorView | null, host: () => HTMLElement | null): string | null {
  const [text, setText] = useState<string | null>(null);
  useEffect(() => {
    setText(null);
    if (!view) return;
    const doc = view.state.doc;
    const plain = doc.textBetween(0, doc.content.size, '\n', ' ');
    let check = 0;
    let timer = 0;
    const look = () => {
      check += 1;
      const pages = layoutPages(host() ?? document.createElement('div'));
      const decision = decideFallback(plain, pages.map(isBlankPage), check);
      if (decision.decided) setText(decision.text);
      else timer = window.setTimeout(look, FALLBACK_EVERY_MS);
    };
    timer = window.setTimeout(look, FALLBACK_FIRST_MS);
    return () => window.clearTimeout(timer);
  }, [view, host]);
  return text;
}
