// The two ways matches in rendered DOM are painted: named highlights over ranges
// (nothing in the DOM changes) where the webview offers them, or spans wrapped
// around the matched text.
import type { TextMatch } from './types';
import type { TextIndex } from './textNodes';

export const MATCH_HIGHLIGHT = 'search-match';
export const ACTIVE_HIGHLIGHT = 'search-match-active';
export const HIGHLIGHT_STYLE_ID = 'tessel-search-highlight-styles';
export const FIND_SPAN_CLASS = 'tl-find-span';
export const FIND_SPAN_ACTIVE_CLASS = 'tl-find-span-active';
export const FIND_SPAN_STYLE_ID = 'tessel-find-span-styles';

const MATCH_BACKGROUND = 'color-mix(in srgb, var(--copper, #0c6aa5) 40%, transparent)';
const ACTIVE_BACKGROUND = 'var(--copper, #0c6aa5)';
const ACTIVE_TEXT = 'var(--paper, #faf8f4)';

interface HighlightRegistry {
  set(name: string, highlight: unknown): unknown;
  delete(name: string): boolean;
}

type HighlightConstructor = new (...ranges: AbstractRange[]) => unknown;

interface HighlightWindow {
  CSS?: { highlights?: HighlightRegistry };
  Highlight?: HighlightConstructor;
}

function highlightApi(doc: Document): { registry: HighlightRegistry; Highlight: HighlightConstructor } | null {
  const view = doc.defaultView as (Window & HighlightWindow) | null;
  const registry = view?.CSS?.highlights;
  const Highlight = view?.Highlight;
  if (!registry || typeof Highlight !== 'function') return null;
  return { registry, Highlight };
}

/** Whether the document's window offers the CSS Custom Highlight API. */
export function supportsHighlights(doc: Document): boolean {
  return highlightApi(doc) !== null;
}

function ensureStyle(doc: Document, id: string, css: string): void {
  if (doc.getElementById(id)) return;
  const style = doc.createElement('style');
  style.id = id;
  style.textContent = css;
  (doc.head ?? doc.documentElement).appendChild(style);
}

/**
 * Paints `ranges` as matches, the one at `activeIndex` as the active match.
 * Returns false (and paints nothing) when the API is missing.
 */
export function paintHighlights(doc: Document, ranges: readonly Range[], activeIndex: number): boolean {
  const api = highlightApi(doc);
  if (!api) return false;
  ensureStyle(
    doc,
    HIGHLIGHT_STYLE_ID,
    `::highlight(${MATCH_HIGHLIGHT}){background-color:${MATCH_BACKGROUND};color:inherit}` +
      `::highlight(${ACTIVE_HIGHLIGHT}){background-color:${ACTIVE_BACKGROUND};color:${ACTIVE_TEXT}}`,
  );
  const rest = ranges.filter((_, i) => i !== activeIndex);
  api.registry.set(MATCH_HIGHLIGHT, new api.Highlight(...rest));
  const active = ranges[activeIndex];
  if (active) api.registry.set(ACTIVE_HIGHLIGHT, new api.Highlight(active));
  else api.registry.delete(ACTIVE_HIGHLIGHT);
  return true;
}

/** Deletes both named highlights. */
export function clearHighlights(doc: Document): void {
  const api = highlightApi(doc);
  if (!api) return;
  api.registry.delete(MATCH_HIGHLIGHT);
  api.registry.delete(ACTIVE_HIGHLIGHT);
}

/** Scrolls `target` to the vertical centre of its scroll area, where the webview can. */
export function scrollToCentre(target: Element | null | undefined): void {
  if (target && typeof target.scrollIntoView === 'function') {
    target.scrollIntoView({ block: 'center', inline: 'nearest' });
  }
}

/** Removes every wrapping span under `root`, merging the text it split. */
export function unwrapMatches(root: ParentNode): void {
  for (const span of [...root.querySelectorAll(`span.${FIND_SPAN_CLASS}`)]) {
    const parent = span.parentNode;
    if (!parent) continue;
    while (span.firstChild) parent.insertBefore(span.firstChild, span);
    parent.removeChild(span);
    parent.normalize();
  }
}

/**
 * Wraps each match of the joined text in spans (a match across text nodes gets
 * one span per node) and returns the spans per match. Works from the last match
 * to the first so that the offsets of earlier matches stay valid; a piece that
 * cannot be wrapped is left as it is.
 */
export function wrapMatches(index: TextIndex, matches: readonly TextMatch[], activeIndex: number): HTMLSpanElement[][] {
  const groups: HTMLSpanElement[][] = matches.map(() => []);
  const doc = index.spans[0]?.node.ownerDocument;
  if (!doc) return groups;
  ensureStyle(
    doc,
    FIND_SPAN_STYLE_ID,
    `.${FIND_SPAN_CLASS}{background-color:${MATCH_BACKGROUND};border-radius:2px}` +
      `.${FIND_SPAN_ACTIVE_CLASS}{background-color:${ACTIVE_BACKGROUND};color:${ACTIVE_TEXT}}`,
  );
  for (let m = matches.length - 1; m >= 0; m -= 1) {
    const { start, end } = matches[m];
    for (let s = index.spans.length - 1; s >= 0; s -= 1) {
      const span = index.spans[s];
      const from = Math.max(start, span.start) - span.start;
      const to = Math.min(end, span.end) - span.start;
      if (to <= from) continue;
      try {
        const piece = from > 0 ? span.node.splitText(from) : span.node;
        if (to - from < piece.data.length) piece.splitText(to - from);
        const wrapper = doc.createElement('span');
        wrapper.className = m === activeIndex ? `${FIND_SPAN_CLASS} ${FIND_SPAN_ACTIVE_CLASS}` : FIND_SPAN_CLASS;
        piece.parentNode!.insertBefore(wrapper, piece);
        wrapper.appendChild(piece);
        groups[m].unshift(wrapper);
      } catch {
        // A node the page does not let us split or wrap stays unhighlighted.
      }
    }
  }
  const active = groups[activeIndex];
  if (active?.length) scrollToCentre(active[0]);
  return groups;
}

/** Moves the active marking to `activeIndex` and scrolls it into view. */
export function markActive(groups: readonly HTMLSpanElement[][], activeIndex: number): void {
  groups.forEach((group, i) => {
    for (const span of group) span.classList.toggle(FIND_SPAN_ACTIVE_CLASS, i === activeIndex);
  });
  const active = groups[activeIndex];
  if (active?.length) scrollToCentre(active[0]);
}
