// Turning a long text into an editor document without stalling the window: the text is split
// into lines a slice at a time and the slices are appended to one document tree, giving the
// window back between tasks of about 50 ms. A slice's own work is about 10 ms; a task per slice
// would spend most of the build waiting between tasks.
import { Text } from '@codemirror/state';

/** Texts longer than this are built in slices; shorter ones go to the editor directly. */
export const SLICED_BUILD_CHARS = 1_000_000;
const SLICE_CHARS = 256 * 1024;
/** How long one task builds before the window gets a turn. */
export const BUILD_TASK_MS = 50;
const LINE_BREAK = /\r\n?|\n/;

/** How much of a long text is shown while the rest is built: a few screens and more. */
export const FIRST_PART_CHARS = 64 * 1024;

/** The lines of `text`; a plain split where there is no carriage return, several times quicker than the pattern. */
function splitLines(text: string): string[] {
  return text.indexOf('\r') < 0 ? text.split('\n') : text.split(LINE_BREAK);
}

/** The editor document of `text` at once, line for line what the editor makes of the string. */
export function documentOf(text: string): Text {
  return Text.of(splitLines(text));
}

/** Where the slice starting at `from` ends: just after the first line break at or beyond `from + size`. */
export function sliceEnd(text: string, from: number, size: number): number {
  const start = from + size;
  if (start >= text.length) return text.length;
  const newline = text.indexOf('\n', start);
  const ret = text.indexOf('\r', start);
  if (ret >= 0 && (newline < 0 || ret < newline)) return text[ret + 1] === '\n' ? ret + 2 : ret + 1;
  return newline < 0 ? text.length : newline + 1;
}

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * The editor document of `text`, line for line what the editor itself would make of the string.
 * Answers null when `cancelled()` turns true between slices.
 */
export async function buildDocument(
  text: string,
  cancelled: () => boolean,
  sliceChars = SLICE_CHARS,
  taskMs = BUILD_TASK_MS,
): Promise<Text | null> {
  let doc: Text | null = null;
  let at = 0;
  let taskStart = performance.now();
  do {
    const end = sliceEnd(text, at, sliceChars);
    const part = documentOf(text.slice(at, end));
    doc = doc === null ? part : doc.append(part);
    at = end;
    if (at < text.length && performance.now() - taskStart >= taskMs) {
      await nextTask();
      if (cancelled()) return null;
      taskStart = performance.now();
    }
  } while (at < text.length);
  return doc;
}
