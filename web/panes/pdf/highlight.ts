// Search marks in the text layers: each text span's matches wrapped in `mark`
// elements, the active match in a stronger colour. A match that crosses two
// spans is counted by the search but has no mark.
import { findMatches, type FindOptions } from '../../shell/services';

export const MATCH_COLOUR = 'rgba(196,106,61,.40)';
export const ACTIVE_MATCH_COLOUR = 'rgba(240,160,96,.65)';

/** The text a span had before it was split around marks. */
const originals = new WeakMap<Element, string>();

function textSpans(layer: ParentNode): HTMLElement[] {
  return [...layer.querySelectorAll<HTMLElement>('span')].filter((span) => !span.classList.contains('markedContent'));
}

/** Puts marks around the query's matches in every span of a text layer; an empty query removes them. */
export function highlightLayer(layer: ParentNode, query: string, options: FindOptions): void {
  for (const span of textSpans(layer)) {
    const text = originals.get(span) ?? span.textContent ?? '';
    const matches = query === '' ? [] : findMatches(text, query, options);
    if (matches.length === 0) {
      if (originals.has(span)) {
        span.textContent = text;
        originals.delete(span);
      }
      continue;
    }
    originals.set(span, text);
    const pieces: Node[] = [];
    let at = 0;
    for (const match of matches) {
      if (match.start > at) pieces.push(document.createTextNode(text.slice(at, match.start)));
      const mark = document.createElement('mark');
      mark.textContent = text.slice(match.start, match.end);
      mark.style.background = MATCH_COLOUR;
      mark.style.borderRadius = '2px';
      pieces.push(mark);
      at = match.end;
    }
    if (at < text.length) pieces.push(document.createTextNode(text.slice(at)));
    span.replaceChildren(...pieces);
  }
}

/**
 * Makes the `occurrence`-th mark of a page's text layer the active one: the mark that was active
 * goes back to the match colour. Answers the mark, or null when the layer has no such mark yet.
 */
export function activateMark(layer: ParentNode | undefined, occurrence: number, previous: HTMLElement | null): HTMLElement | null {
  const mark = layer?.querySelectorAll<HTMLElement>('mark')[occurrence] ?? null;
  if (!mark) return null;
  if (previous && previous !== mark) previous.style.background = MATCH_COLOUR;
  mark.style.background = ACTIVE_MATCH_COLOUR;
  return mark;
}

/** Scrolls `element` to the centre of `scroller` unless it is fully inside it already. */
export function revealInScroller(scroller: HTMLElement, element: HTMLElement): void {
  const view = scroller.getBoundingClientRect();
  const box = element.getBoundingClientRect();
  if (box.top >= view.top && box.bottom <= view.bottom && box.left >= view.left && box.right <= view.right) return;
  scroller.scrollTop += (box.top + box.bottom) / 2 - (view.top + view.bottom) / 2;
  const horizontal = (box.left + box.right) / 2 - (view.left + view.right) / 2;
  if (box.left < view.left || box.right > view.right) scroller.scrollLeft += horizontal;
}
