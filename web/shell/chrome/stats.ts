// The counts the status bar shows for text documents.
import { useEffect, useMemo, useState } from 'react';

export const WORDS_PER_MINUTE = 230;

/** Texts longer than this are counted in slices between frames rather than during a render. */
export const SLICED_COUNT_CHARS = 256 * 1024;
const SLICE_CHARS = 512 * 1024;

export interface TextStats {
  words: number;
  chars: number;
  minutes: number;
}

/** White space exactly as a regular expression's `\s` has it. */
function isSpace(code: number): boolean {
  if (code <= 0x20) return code === 0x20 || (code >= 0x09 && code <= 0x0d);
  if (code < 0xa0) return false;
  return (
    code === 0xa0 || code === 0x1680 || (code >= 0x2000 && code <= 0x200a) || code === 0x2028 || code === 0x2029 ||
    code === 0x202f || code === 0x205f || code === 0x3000 || code === 0xfeff
  );
}

/** Word counting that can stop and resume: `inWord` carries over between slices. */
interface Count {
  words: number;
  inWord: boolean;
}

function countSlice(text: string, from: number, to: number, count: Count): void {
  let { words, inWord } = count;
  for (let i = from; i < to; i += 1) {
    if (isSpace(text.charCodeAt(i))) inWord = false;
    else if (!inWord) {
      inWord = true;
      words += 1;
    }
  }
  count.words = words;
  count.inWord = inWord;
}

function statsOf(words: number, chars: number): TextStats {
  return { words, chars, minutes: words === 0 ? 0 : Math.max(1, Math.round(words / WORDS_PER_MINUTE)) };
}

export function textStats(text: string): TextStats {
  const count = { words: 0, inWord: false };
  countSlice(text, 0, text.length, count);
  return statsOf(count.words, text.length);
}

/**
 * The counts of a text, for a component that shows them. A long text (a file of many megabytes)
 * is counted in slices between frames, so opening it or typing into it never waits for the count;
 * until a count is done the last one stays, or null before the first.
 */
export function useTextStats(text: string | null): TextStats | null {
  const sliced = text !== null && text.length > SLICED_COUNT_CHARS;
  const direct = useMemo(() => (text === null || sliced ? null : textStats(text)), [text, sliced]);
  const [counted, setCounted] = useState<TextStats | null>(null);
  useEffect(() => {
    if (!sliced || text === null) return;
    const count = { words: 0, inWord: false };
    let at = 0;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const step = () => {
      const end = Math.min(text.length, at + SLICE_CHARS);
      countSlice(text, at, end, count);
      at = end;
      if (at < text.length) timer = setTimeout(step, 0);
      else setCounted(statsOf(count.words, text.length));
    };
    timer = setTimeout(step, 0);
    return () => clearTimeout(timer);
  }, [text, sliced]);
  return sliced ? counted : direct;
}
