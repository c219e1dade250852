// The counts the status bar shows for text documents.

export const WORDS_PER_MINUTE = 230;

export interface TextStats {
  words: number;
  chars: number;
  minutes: number;
}

export function textStats(text: string): TextStats {
  const trimmed = text.trim();
  const words = trimmed === '' ? 0 : trimmed.split(/\s+/).length;
  return { words, chars: text.length, minutes: words === 0 ? 0 : Math.max(1, Math.round(words / WORDS_PER_MINUTE)) };
}
