// The Markdown source tools: inline wraps that toggle, line prefixes, headings, inserted blocks,
// the table template and formatter, and the diagram templates. Each transformation takes the text
// and the selection and answers the new text and selection.
import type { TextEdit } from './builders';

/** The run of `char` that ends at `end` (exclusive) or starts at `start` in `text`. */
function runBefore(text: string, end: number, char: string): number {
  let at = end;
  while (at > 0 && text[at - 1] === char) at -= 1;
  return end - at;
}

function runAfter(text: string, start: number, char: string): number {
  let at = start;
  while (at < text.length && text[at] === char) at += 1;
  return at - start;
}

/** Whether a run of marker characters of this length is the marker itself (a "*" inside "**" is not emphasis). */
function carries(run: number, marker: string): boolean {
  if (marker === '*' || marker === '_') return run === 1 || run === 3;
  if (marker === '**' || marker === '__' || marker === '~~') return run >= 2;
  return run === marker.length;
}

/**
 * Wraps the selection in `before` and `after`; white space at its ends stays outside, an empty
 * selection gets both markers with the caret between. A selection that the markers already wrap
 * (inside it or just around it) is unwrapped instead; the result selects the core text.
 */
export function toggleInlineWrap(text: string, from: number, to: number, before: string, after: string): TextEdit {
  const selected = text.slice(from, to);
  const core = selected.trim();
  const lead = from + (selected.length - selected.trimStart().length);
  const trail = lead + core.length;
  const char = before[0]!;
  const symmetric = before === after && /^([*_~`])\1*$/.test(before);
  // The markers inside the selection: "**word**" selected.
  if (
    core.length > before.length + after.length &&
    core.startsWith(before) &&
    core.endsWith(after) &&
    (!symmetric || (carries(runAfter(text, lead, char), before) && carries(runBefore(text, trail, char), after)))
  ) {
    const inner = core.slice(before.length, core.length - after.length);
    return { text: text.slice(0, lead) + inner + text.slice(trail), from: lead, to: lead + inner.length };
  }
  // The markers just around the selection: "word" selected in "**word**".
  if (
    core.length > 0 &&
    text.slice(lead - before.length, lead) === before &&
    text.slice(trail, trail + after.length) === after &&
    (!symmetric || (carries(runBefore(text, lead, char), before) && carries(runAfter(text, trail, char), after)))
  ) {
    const start = lead - before.length;
    return { text: text.slice(0, start) + core + text.slice(trail + after.length), from: start, to: start + core.length };
  }
  if (core.length === 0) {
    const caret = from + before.length;
    return { text: text.slice(0, from) + before + after + text.slice(to), from: caret, to: caret };
  }
  return { text: text.slice(0, lead) + before + core + after + text.slice(trail), from: lead + before.length, to: trail + before.length };
}

function lineStart(text: string, at: number): number {
  return text.lastIndexOf('\n', at - 1) + 1;
}

function lineEnd(text: string, at: number): number {
  const end = text.indexOf('\n', at);
  return end < 0 ? text.length : end;
}

/** Puts `prefix` at the start of the line that holds the selection's start; the selection moves with the text. */
export function linePrefix(text: string, from: number, to: number, prefix: string): TextEdit {
  const start = lineStart(text, from);
  return { text: text.slice(0, start) + prefix + text.slice(start), from: from + prefix.length, to: to + prefix.length };
}

/** Makes the line that holds the selection's start a heading of `level` (0: a paragraph), replacing the heading marks it has. */
export function setHeading(text: string, from: number, to: number, level: number): TextEdit {
  const start = lineStart(text, from);
  const end = lineEnd(text, from);
  const line = text.slice(start, end);
  const next = (level > 0 ? `${'#'.repeat(level)} ` : '') + line.replace(/^#{1,6}[ \t]+/, '');
  const shift = next.length - line.length;
  const move = (at: number) => (at < start ? at : Math.max(start, at + shift));
  return { text: text.slice(0, start) + next + text.slice(end), from: move(from), to: move(to) };
}

/**
 * Inserts `block` (which ends with a line break) at the selection's start, with a blank line
 * between it and text before or after it, so that it is read as a block of its own (a rule under a
 * paragraph line would underline a heading, and text under a table would join it); the caret goes
 * `caretOffset` into it.
 */
export function insertBlock(text: string, from: number, block: string, caretOffset = block.length): TextEdit {
  let before = '';
  if (from > 0 && text[from - 1] !== '\n') before = '\n\n';
  else if (from > 1 && text[from - 2] !== '\n') before = '\n';
  const after = from < text.length && text[from] !== '\n' ? '\n' : '';
  const caret = from + before.length + caretOffset;
  return { text: text.slice(0, from) + before + block + after + text.slice(from), from: caret, to: caret };
}

/** A table with a header row, a separator row and body rows. */
export function tableTemplate(rows = 3, columns = 3): string {
  const row = (cells: string[]) => `| ${cells.join(' | ')} |`;
  const count = Math.max(1, columns);
  const lines = [row(Array.from({ length: count }, (_, i) => `Column ${i + 1}`)), row(Array(count).fill('---'))];
  for (let i = 0; i < Math.max(1, rows - 1); i += 1) lines.push(row(Array(count).fill('Cell')));
  return `${lines.join('\n')}\n`;
}

// ---------------------------------------------------------------------------
// Tables

/** The columns a character takes on screen: wide East Asian characters and emoji two, marks none. */
function charWidth(code: number): number {
  if (code === 0x200d || (code >= 0x300 && code <= 0x36f) || (code >= 0xfe00 && code <= 0xfe0f)) return 0;
  if (
    (code >= 0x1100 && code <= 0x115f) ||
    (code >= 0x2e80 && code <= 0xa4cf && code !== 0x303f) ||
    (code >= 0xac00 && code <= 0xd7a3) ||
    (code >= 0xf900 && code <= 0xfaff) ||
    (code >= 0xfe30 && code <= 0xfe4f) ||
    (code >= 0xff00 && code <= 0xff60) ||
    (code >= 0xffe0 && code <= 0xffe6) ||
    (code >= 0x1f300 && code <= 0x1faff) ||
    (code >= 0x20000 && code <= 0x3fffd)
  ) {
    return 2;
  }
  return 1;
}

/** The width of `text` in columns. */
export function displayWidth(text: string): number {
  let width = 0;
  for (const char of text) width += charWidth(char.codePointAt(0)!);
  return width;
}

function isTableLine(line: string): boolean {
  const trimmed = line.trim();
  return trimmed.length >= 2 && trimmed.startsWith('|') && trimmed.endsWith('|') && !trimmed.endsWith('\\|');
}

/** The cells of a table line, split at the pipes that are not escaped. */
function cellsOf(line: string): string[] {
  const inner = line.trim().slice(1, -1);
  const cells: string[] = [];
  let cell = '';
  for (let i = 0; i < inner.length; i += 1) {
    if (inner[i] === '\\' && i + 1 < inner.length) {
      cell += inner[i]! + inner[i + 1]!;
      i += 1;
    } else if (inner[i] === '|') {
      cells.push(cell.trim());
      cell = '';
    } else {
      cell += inner[i];
    }
  }
  cells.push(cell.trim());
  return cells;
}

const SEPARATOR_CELL = /^:?-{3,}:?$/;

function isSeparator(line: string): boolean {
  return isTableLine(line) && cellsOf(line).every((cell) => SEPARATOR_CELL.test(cell));
}

function pad(cell: string, width: number): string {
  return cell + ' '.repeat(Math.max(0, width - displayWidth(cell)));
}

function formatBlock(rows: string[][]): string[] {
  const columns = Math.max(...rows.map((row) => row.length));
  const widths = Array.from({ length: columns }, (_, column) => Math.max(3, ...rows.map((row) => displayWidth(row[column] ?? ''))));
  return rows.map((row, index) => {
    const cells = widths.map((width, column) => {
      const cell = row[column] ?? '';
      if (index === 1 && SEPARATOR_CELL.test(cell)) {
        const left = cell.startsWith(':');
        const right = cell.endsWith(':');
        const colons = Number(left) + Number(right);
        return pad(`${left ? ':' : ''}${'-'.repeat(Math.max(3, width - colons))}${right ? ':' : ''}`, width);
      }
      return pad(cell, width);
    });
    return `| ${cells.join(' | ')} |`;
  });
}

/**
 * Lines every table of the text up: each column as wide as its widest cell on screen (at least 3),
 * alignment colons kept. A table is a separator row with the header row above it and the table
 * lines below; other lines stay as they are.
 */
export function formatMarkdownTables(text: string): string {
  const lines = text.replace(/\r\n?/g, '\n').split('\n');
  for (let i = 0; i < lines.length; i += 1) {
    if (!isSeparator(lines[i]!)) continue;
    const start = i > 0 && isTableLine(lines[i - 1]!) ? i - 1 : i;
    let end = i + 1;
    while (end < lines.length && isTableLine(lines[end]!)) end += 1;
    if (end - start >= 2) lines.splice(start, end - start, ...formatBlock(lines.slice(start, end).map(cellsOf)));
    i = end - 1;
  }
  return lines.join('\n');
}

// ---------------------------------------------------------------------------
// Diagrams

export interface DiagramTemplate {
  label: string;
  code: string;
}

export const DIAGRAM_TEMPLATES: readonly DiagramTemplate[] = [
  { label: 'Flowchart', code: 'flowchart TD\n  A[Draft] --> B{Reviewed?}\n  B -->|Yes| C[Publish]\n  B -->|No| A' },
  { label: 'Sequence', code: 'sequenceDiagram\n  Author->>Reviewer: Send draft\n  Reviewer-->>Author: Comments\n  Author->>Reviewer: Revised draft' },
  { label: 'Class', code: 'classDiagram\n  class Document {\n    +title\n    +review()\n  }\n  Document <|-- Report' },
  { label: 'State', code: 'stateDiagram-v2\n  [*] --> Draft\n  Draft --> Review\n  Review --> Published\n  Review --> Draft' },
  { label: 'ER', code: 'erDiagram\n  AUTHOR ||--o{ DOCUMENT : writes\n  DOCUMENT ||--|{ REVIEW : receives' },
  { label: 'Journey', code: 'journey\n  title Reviewing a document\n  section Draft\n    Write: 3: Author\n  section Review\n    Comment: 4: Reviewer' },
  { label: 'Gantt', code: 'gantt\n  title Review plan\n  dateFormat YYYY-MM-DD\n  Draft :a1, 2024-01-01, 5d\n  Review :after a1, 3d' },
  { label: 'Pie', code: 'pie title Document mix\n  "Reports" : 45\n  "Notes" : 35\n  "Letters" : 20' },
  { label: 'Git', code: 'gitGraph\n  commit\n  branch review\n  commit\n  checkout main\n  merge review' },
  { label: 'Mindmap', code: 'mindmap\n  root((Document))\n    Draft\n    Review\n      Comments\n    Publish' },
  { label: 'Timeline', code: 'timeline\n  title Document life\n  Draft : first version\n  Review : comments\n  Publish : final copy' },
  { label: 'Quadrant', code: 'quadrantChart\n  title Review effort\n  x-axis Short --> Long\n  y-axis Minor --> Major\n  Report: [0.7, 0.8]\n  Note: [0.2, 0.3]' },
  { label: 'Requirement', code: 'requirementDiagram\n  requirement review {\n    id: 1\n    text: Every document is reviewed\n  }' },
  { label: 'Sankey', code: 'sankey-beta\n  Drafts,Reviewed,20\n  Reviewed,Published,15\n  Reviewed,Rejected,5' },
  { label: 'XY Chart', code: 'xychart-beta\n  title "Documents reviewed"\n  x-axis [Jan, Feb, Mar]\n  y-axis "Count" 0 --> 30\n  bar [12, 20, 25]' },
  { label: 'Block', code: 'block-beta\n  columns 3\n  Draft Review Publish' },
  { label: 'Packet', code: 'packet-beta\n  0-15: "Header"\n  16-31: "Body"' },
];

/** A Mermaid diagram as a fenced block. */
export function wrapMermaid(code: string = DIAGRAM_TEMPLATES[0]!.code): string {
  return `\`\`\`mermaid\n${code}\n\`\`\`\n`;
}
