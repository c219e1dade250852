// The languages the source editor knows, and when a document is too large for the extras.

export type SourceLanguage = 'plain' | 'markdown' | 'html';

/**
 * Above this many characters the editor drops the work that scans the whole
 * document (diagnostics, folding, completion) so that typing stays immediate,
 * and reports changes to its owner after a short pause instead of per keystroke.
 */
export const LARGE_DOCUMENT_CHARS = 1_000_000;

/** The language the editor runs in, from its options. */
export function resolveLanguage(language: SourceLanguage | undefined, markdownToolbar: boolean): SourceLanguage {
  return language ?? (markdownToolbar ? 'markdown' : 'plain');
}

export type Density = 'reading' | 'plain' | 'source';

/** A text file in the document face reads like prose; source is always monospace. */
export function densityOf(language: SourceLanguage, mono: boolean): Density {
  if (language !== 'plain') return 'source';
  return mono ? 'plain' : 'reading';
}
