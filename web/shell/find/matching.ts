// The matching rules every pane that searches rendered text shares, so that the
// same query finds the same matches in a preview, a PDF page or a Word document.
import type { FindOptions, FindState, TextMatch } from './types';

/** Distinct queries kept in the find history. */
export const FIND_HISTORY_LIMIT = 12;
/** Quiet time after typing before a non-empty query is searched. */
export const FIND_DEBOUNCE_MS = 180;
/** How long a framed preview may take to answer a find request. */
export const FRAME_FIND_TIMEOUT_MS = 1500;

const WORD_CHAR = /^[\p{L}\p{N}_]$/u;

/** A Unicode letter, a Unicode number or `_`. */
export function isWordChar(char: string | undefined): boolean {
  return char !== undefined && char !== '' && WORD_CHAR.test(char);
}

/** The code point that ends just before `offset`, or undefined at the start. */
function charBefore(text: string, offset: number): string | undefined {
  if (offset <= 0) return undefined;
  const low = text.charCodeAt(offset - 1);
  if (offset >= 2 && low >= 0xdc00 && low <= 0xdfff) {
    const high = text.charCodeAt(offset - 2);
    if (high >= 0xd800 && high <= 0xdbff) return text.slice(offset - 2, offset);
  }
  return text[offset - 1];
}

/** The code point that starts at `offset`, or undefined at the end. */
function charAt(text: string, offset: number): string | undefined {
  if (offset >= text.length) return undefined;
  const code = text.codePointAt(offset)!;
  return String.fromCodePoint(code);
}

/**
 * Lower-cases `text` and keeps, for every offset of the result, the offset of the
 * original it came from: a few characters change length when lower-cased
 * ("İ" becomes two code units), and matches must still point into the original.
 */
function foldCase(text: string): { folded: string; origin: number[] | null } {
  const folded = text.toLocaleLowerCase();
  if (folded.length === text.length) return { folded, origin: null };
  let out = '';
  const origin: number[] = [];
  let i = 0;
  for (const char of text) {
    const lower = char.toLocaleLowerCase();
    for (let k = 0; k < lower.length; k += 1) origin.push(i);
    out += lower;
    i += char.length;
  }
  origin.push(text.length);
  return { folded: out, origin };
}

/**
 * Non-overlapping matches of `query` in `text`, in order. Without match case both
 * sides are compared lower-cased; with whole word a hit counts only when it is
 * not preceded or followed by a word character.
 */
export function findMatches(text: string, query: string, options: FindOptions): TextMatch[] {
  if (query === '') return [];
  let haystack = text;
  let needle = query;
  let origin: number[] | null = null;
  if (!options.matchCase) {
    const folded = foldCase(text);
    haystack = folded.folded;
    origin = folded.origin;
    needle = query.toLocaleLowerCase();
  }
  const matches: TextMatch[] = [];
  let from = 0;
  for (;;) {
    const s = haystack.indexOf(needle, from);
    if (s < 0) break;
    from = s + needle.length;
    const start = origin ? origin[s] : s;
    const end = origin ? origin[s + needle.length] : s + needle.length;
    if (options.wholeWord && (isWordChar(charBefore(text, start)) || isWordChar(charAt(text, end)))) continue;
    matches.push({ start, end });
  }
  return matches;
}

/** `index` brought into 0 … count − 1, wrapping both ways; −1 when there is nothing. */
export function wrapIndex(index: number, count: number): number {
  if (count <= 0) return -1;
  return ((index % count) + count) % count;
}

/** The state after moving the active match by `delta`, wrapping. */
export function stepState(state: FindState, delta: number): FindState {
  if (state.count <= 0) return { count: 0, activeIndex: -1 };
  const from = state.activeIndex < 0 ? (delta > 0 ? -1 : 0) : state.activeIndex;
  return { count: state.count, activeIndex: wrapIndex(from + delta, state.count) };
}

/** The counter text: "<active + 1> / <count>", or "0 / 0" without matches. */
export function counterText(state: FindState): string {
  if (state.count <= 0 || state.activeIndex < 0) return state.count > 0 ? `0 / ${state.count}` : '0 / 0';
  return `${state.activeIndex + 1} / ${state.count}`;
}

/** The history after recording `query`: most recent first, distinct, at most the limit. */
export function pushHistory(history: readonly string[], query: string, limit = FIND_HISTORY_LIMIT): string[] {
  if (query === '') return [...history];
  return [query, ...history.filter((entry) => entry !== query)].slice(0, limit);
}
