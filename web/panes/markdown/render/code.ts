// Fenced code: a bordered box with the fence's language and a copy button over the code,
// highlighted once the box comes near the view. Until then, and when highlighting fails, the
// code shows as plain text.
import { logError, writeClipboardText } from '../../../shell/services';
import { h } from './dom';
import { cachedHighlight, highlight, PLAIN } from './highlight';
import type { Scope } from './scope';

/** How long the copy button says "copied". */
export const COPIED_MS = 1200;

function copyButton(code: string, scope: Scope): HTMLButtonElement {
  const button = h('button', { type: 'button', class: 'tl-md-copy', title: 'Copy code', 'aria-label': 'Copy code' }, 'copy');
  let timer: ReturnType<typeof setTimeout> | null = null;
  scope.onDispose(() => {
    if (timer !== null) clearTimeout(timer);
  });
  button.addEventListener('click', () => {
    void writeClipboardText(code).then(
      () => {
        if (!scope.alive) return;
        button.textContent = 'copied';
        if (timer !== null) clearTimeout(timer);
        timer = setTimeout(() => {
          timer = null;
          button.textContent = 'copy';
        }, COPIED_MS);
      },
      () => {
        // Nothing was copied; the button keeps its word.
      },
    );
  });
  return button;
}

export function codeView(code: string, lang: string | null | undefined, scope: Scope): HTMLElement {
  const body = h('div', { class: 'tl-md-code-body' });
  const plain = () => body.replaceChildren(h('pre', null, h('code', null, code)));
  const cached = cachedHighlight(lang, code);
  if (cached !== undefined) body.innerHTML = cached;
  else plain();
  const box = h(
    'div',
    { class: 'tl-md-code', 'data-tl-code': lang || PLAIN },
    h('div', { class: 'tl-md-code-head' }, h('span', null, lang || PLAIN), copyButton(code, scope)),
    body,
  );
  if (cached === undefined) {
    scope.whenNear(box, () => {
      highlight(code, lang).then(
        (html) => {
          if (scope.alive) body.innerHTML = html;
        },
        (error: unknown) => {
          // The plain text stays; the log says why.
          logError('md:highlight:error', `${lang || PLAIN}: ${error instanceof Error ? error.message : String(error)}`);
        },
      );
    });
  }
  return box;
}
