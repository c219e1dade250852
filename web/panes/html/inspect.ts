// From a place in the preview back to the source: the page's source is cut into
// the text runs between its tags, each run is scored against what the preview
// reported under the pointer, and the best run (or the reported text inside it)
// is the range to show.
import type { TargetDescription } from './bridge';

/** A run of text between tags, with the element it sits in. */
export interface TextRun {
  start: number;
  end: number;
  /** The entity-decoded text, white space collapsed. */
  text: string;
  tagName: string;
  id: string;
  classNames: string[];
  /** For each character of `text`, where it starts in the source; one more entry for the end. */
  offsets: number[];
}

const VOID = new Set(['area', 'base', 'br', 'col', 'embed', 'hr', 'img', 'input', 'link', 'meta', 'param', 'source', 'track', 'wbr']);
const RAW_TEXT = new Set(['script', 'style', 'textarea', 'title', 'xmp']);
const SKIPPED = new Set(['script', 'style', 'noscript', 'template']);

const NAMED: Record<string, string> = {
  amp: '&',
  lt: '<',
  gt: '>',
  quot: '"',
  apos: "'",
  nbsp: '\u00a0',
  copy: '©',
  reg: '®',
  trade: '™',
  mdash: '—',
  ndash: '–',
  hellip: '…',
  lsquo: '‘',
  rsquo: '’',
  ldquo: '“',
  rdquo: '”',
  laquo: '«',
  raquo: '»',
  middot: '·',
  bull: '•',
  times: '×',
  eacute: 'é',
};

/** The character(s) of the entity at `at` (a "&") and its length in the source; null when it is none. */
function entityAt(source: string, at: number): { text: string; length: number } | null {
  const match = /^&(#x[0-9a-f]+|#[0-9]+|[a-z][a-z0-9]*);/i.exec(source.slice(at, at + 40));
  if (!match) return null;
  const name = match[1]!;
  if (name.startsWith('#')) {
    const code = name[1] === 'x' || name[1] === 'X' ? Number.parseInt(name.slice(2), 16) : Number.parseInt(name.slice(1), 10);
    if (!Number.isFinite(code) || code < 0 || code > 0x10ffff) return null;
    return { text: String.fromCodePoint(code), length: match[0].length };
  }
  const text = NAMED[name.toLowerCase()];
  return text === undefined ? null : { text, length: match[0].length };
}

/** Collapses a run's source: entities decoded, white space runs made one space, the ends trimmed; with each character's source offset. */
function collapseRun(source: string, start: number, end: number): { text: string; offsets: number[] } {
  let text = '';
  const offsets: number[] = [];
  let pendingSpace = -1;
  for (let at = start; at < end; ) {
    const entity = source[at] === '&' ? entityAt(source, at) : null;
    const chars = entity ? entity.text : source[at]!;
    const length = entity ? entity.length : 1;
    if (/^\s+$/.test(chars)) {
      if (pendingSpace < 0) pendingSpace = at;
    } else {
      if (pendingSpace >= 0 && text !== '') {
        text += ' ';
        offsets.push(pendingSpace);
      }
      pendingSpace = -1;
      for (const char of chars) {
        text += char;
        offsets.push(at);
      }
    }
    at += length;
  }
  // The end of the last character (white space after it is not part of the text).
  let last = end;
  while (last > start && /\s/.test(source[last - 1]!)) last -= 1;
  offsets.push(last);
  return { text, offsets };
}

function readAttributes(tag: string): { id: string; classNames: string[] } {
  const attrs = /\s([^\s=/>]+)(?:\s*=\s*("[^"]*"|'[^']*'|[^\s>]+))?/g;
  let id = '';
  let classNames: string[] = [];
  for (const match of tag.matchAll(attrs)) {
    const name = match[1]!.toLowerCase();
    const value = (match[2] ?? '').replace(/^["']|["']$/g, '');
    if (name === 'id') id = value;
    else if (name === 'class') classNames = value.split(/\s+/).filter(Boolean);
  }
  return { id, classNames };
}

/** Where the tag opened at `at` ends (after its ">"), quoted attribute values skipped. */
function tagEnd(source: string, at: number): number {
  let quote = '';
  for (let i = at + 1; i < source.length; i += 1) {
    const char = source[i];
    if (quote) {
      if (char === quote) quote = '';
    } else if (char === '"' || char === "'") {
      quote = char;
    } else if (char === '>') {
      return i + 1;
    }
  }
  return source.length;
}

interface Open {
  tagName: string;
  id: string;
  classNames: string[];
}

/** The text runs of a page's source outside script, style, noscript and template elements. */
export function textRuns(source: string): TextRun[] {
  const runs: TextRun[] = [];
  const stack: Open[] = [];
  let at = 0;
  const addRun = (start: number, end: number) => {
    if (end <= start || stack.some((open) => SKIPPED.has(open.tagName))) return;
    const { text, offsets } = collapseRun(source, start, end);
    if (text === '') return;
    const top = stack[stack.length - 1];
    runs.push({ start, end, text, offsets, tagName: top?.tagName ?? '', id: top?.id ?? '', classNames: top?.classNames ?? [] });
  };
  while (at < source.length) {
    const lt = source.indexOf('<', at);
    if (lt < 0) {
      addRun(at, source.length);
      break;
    }
    const next = source[lt + 1] ?? '';
    if (!/[a-z/!?]/i.test(next)) {
      // A lone "<" is text.
      const following = source.indexOf('<', lt + 1);
      addRun(at, following < 0 ? source.length : following);
      at = following < 0 ? source.length : following;
      continue;
    }
    addRun(at, lt);
    if (source.startsWith('<!--', lt)) {
      const close = source.indexOf('-->', lt + 4);
      at = close < 0 ? source.length : close + 3;
      continue;
    }
    if (next === '!' || next === '?') {
      const close = source.indexOf('>', lt);
      at = close < 0 ? source.length : close + 1;
      continue;
    }
    const end = tagEnd(source, lt);
    const tag = source.slice(lt, end);
    const name = (/^<\/?([a-z][^\s/>]*)/i.exec(tag)?.[1] ?? '').toLowerCase();
    at = end;
    if (next === '/') {
      const index = stack.map((open) => open.tagName).lastIndexOf(name);
      if (index >= 0) stack.length = index;
      continue;
    }
    if (VOID.has(name) || /\/\s*>$/.test(tag)) continue;
    stack.push({ tagName: name, ...readAttributes(tag) });
    if (RAW_TEXT.has(name)) {
      // Their text is no markup: it runs to the closing tag.
      const close = source.toLowerCase().indexOf(`</${name}`, at);
      const stop = close < 0 ? source.length : close;
      addRun(at, stop);
      at = stop;
    }
  }
  return runs;
}

/** How well a run matches what the preview reported; 0 is no match. */
export function scoreRun(run: Pick<TextRun, 'text' | 'tagName' | 'id' | 'classNames'>, target: TargetDescription): number {
  const text = run.text.toLowerCase();
  const wanted = target.text.replace(/\s+/g, ' ').trim().toLowerCase();
  let score = 0;
  if (wanted !== '' && text.includes(wanted)) {
    score += 10;
    if (text === wanted) score += 30;
  }
  if (target.id && run.id === target.id) score += 50;
  if (target.tagName && run.tagName === target.tagName.toLowerCase()) score += 8;
  for (const name of target.classNames) if (run.classNames.includes(name)) score += 6;
  return score;
}

/** The source range of what the preview reported: the reported text inside the best run, else the whole run; null when nothing matches. */
export function locateInSource(source: string, target: TargetDescription): { from: number; to: number } | null {
  let best: TextRun | null = null;
  let bestScore = 0;
  for (const run of textRuns(source)) {
    const score = scoreRun(run, target);
    if (score > bestScore) {
      best = run;
      bestScore = score;
    }
  }
  if (!best) return null;
  const wanted = target.text.replace(/\s+/g, ' ').trim();
  let index = wanted === '' ? -1 : best.text.indexOf(wanted);
  if (index < 0 && wanted !== '') index = best.text.toLowerCase().indexOf(wanted.toLowerCase());
  if (index < 0) return { from: best.start, to: best.end };
  const to = index + wanted.length;
  // The end of the last matched character: where the next one starts, or the run's end.
  const lastStart = best.offsets[to - 1]!;
  const next = to < best.text.length ? best.offsets[to]! : best.offsets[best.text.length]!;
  const end = Math.max(lastStart + 1, Math.min(next, source.length));
  return { from: best.offsets[index]!, to: trimEnd(source, lastStart, end) };
}

/** The end of the character at `lastStart`: an entity ends at its ";", white space before `end` is left out. */
function trimEnd(source: string, lastStart: number, end: number): number {
  if (source[lastStart] === '&') {
    const semi = source.indexOf(';', lastStart);
    if (semi >= 0 && semi < end) return semi + 1;
  }
  let stop = end;
  while (stop > lastStart + 1 && /\s/.test(source[stop - 1]!)) stop -= 1;
  return stop;
}
