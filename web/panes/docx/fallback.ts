// The blank-page fallback: when the page renderer shows a document that has
// text as blank pages, or the text is in a script it lays out poorly (CJK),
// the pane shows the extracted text read-only over the pages, so that the
// document is not taken for empty.

/** When the first look at the pages happens, how often it repeats, and how many looks decide at the latest. */
export const FALLBACK_FIRST_MS = 1200;
export const FALLBACK_EVERY_MS = 500;
export const FALLBACK_CHECKS = 6;

const CJK = /[\u3400-\u9FFF\uF900-\uFAFF]/;

export function hasCjk(text: string): boolean {
  return CJK.test(text);
}

export interface FallbackDecision {
  /** Whether this look decides (pages are there, or it was the last look). */
  decided: boolean;
  /** The text to show, or null. */
  text: string | null;
}

/**
 * What look number `check` (1-based) at the pages decides, given the
 * document's plain text and whether each laid-out page is blank.
 */
export function decideFallback(text: string, blankPages: readonly boolean[], check: number): FallbackDecision {
  const decided = blankPages.length > 0 || check >= FALLBACK_CHECKS;
  if (!decided) return { decided, text: null };
  const trimmed = text.trim();
  if (trimmed === '') return { decided, text: null };
  const allBlank = blankPages.length > 0 && blankPages.every(Boolean);
  return { decided, text: hasCjk(trimmed) || allBlank ? trimmed : null };
}
