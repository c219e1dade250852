// Typeset math. The math library and its style sheet load on first use (once); until then, or
// when it cannot typeset, the TeX source is shown. Bad TeX shows the library's own error text.
import { h } from './dom';
import { sanitizeHtml } from './sanitize';
import type { Scope } from './scope';

type Katex = typeof import('katex').default;

let katex: Promise<Katex> | null = null;

export function loadKatex(): Promise<Katex> {
  katex ??= Promise.all([import('katex'), import('katex/dist/katex.min.css')]).then(([module]) => module.default);
  return katex;
}

/** The TeX typeset as sanitised HTML; throws when the library cannot render it. */
export function typeset(library: Katex, tex: string, display: boolean): string {
  return sanitizeHtml(library.renderToString(tex, { displayMode: display, throwOnError: false }));
}

/** Display math centred in a block that scrolls sideways, or inline math in the line. */
export function mathView(tex: string, display: boolean, scope: Scope): HTMLElement {
  const fallback = display ? h('pre', { class: 'tl-md-math-source' }, tex) : h('code', null, tex);
  const view = display ? h('div', { class: 'tl-md-math-block', 'data-tl-math': 'display' }, fallback) : h('span', { class: 'tl-md-math-inline', 'data-tl-math': 'inline' }, fallback);
  scope.whenNear(view, () => {
    void loadKatex().then(
      (library) => {
        if (!scope.alive) return;
        try {
          view.innerHTML = typeset(library, tex, display);
        } catch {
          // The source stays.
        }
      },
      () => {
        // Without the library the source stays.
      },
    );
  });
  return view;
}
