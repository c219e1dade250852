// Ticking a task box rewrites one character of the source: the mark between the brackets of
// that item's line, and nothing else.

const MARKER = /^(\s*(?:[-+*]|\d+[.)])\s+\[)[ xX](\])/;

/**
 * The source with the task item whose line starts at `itemStart` ticked (`checked`) or cleared;
 * null when that line holds no task marker or already says so.
 */
export function toggleTask(source: string, itemStart: number, checked: boolean): string | null {
  if (itemStart < 0 || itemStart > source.length) return null;
  const newline = source.indexOf('\n', itemStart);
  const lineEnd = newline < 0 ? source.length : newline;
  const line = source.slice(itemStart, lineEnd);
  const next = line.replace(MARKER, `$1${checked ? 'x' : ' '}$2`);
  return next === line ? null : source.slice(0, itemStart) + next + source.slice(lineEnd);
}
