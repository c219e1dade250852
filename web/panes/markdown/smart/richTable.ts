// Tables that sort by a click on a header, with bars in their numeric columns.
import type { Table } from 'mdast';
import { plainText } from '../parser';
import type { Alignment, Detector } from './types';

const NUMBER = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:e[+-]?\d+)?$/i;

/** A cell's number with ",", "$", "%" and white space taken out, or null when it reads as none. */
export function cellNumber(text: string): number | null {
  const bare = text.replace(/[,$%\s]/g, '');
  return NUMBER.test(bare) ? Number(bare) : null;
}

/** Whether every row's cell in `column` (a missing one counts as empty) is a number; needs a row. */
export function isNumericColumn(rows: readonly string[][], column: number): boolean {
  return rows.length > 0 && rows.every((row) => {
    const cell = row[column] ?? '';
    return cell !== '' && cellNumber(cell) !== null;
  });
}

export const detectRichTable: Detector = (nodes, at, hint) => {
  const node = nodes[at];
  if (node?.type !== 'table') return null;
  const [head, ...body] = (node as Table).children;
  const headers = head ? head.children.map((cell) => plainText(cell)) : [];
  const rows = body.map((row) => row.children.map((cell) => plainText(cell)));
  const numericColumns = headers.map((_, column) => isNumericColumn(rows, column));
  const align: Alignment[] = headers.map((_, column) => (node as Table).align?.[column] ?? null);
  const data = { headers, rows, numericColumns, align };
  if (hint === 'richTable') return { kind: 'richTable', confidence: 1, consumed: 1, forced: true, data };
  const confidence = rows.length >= 2 ? (numericColumns.some(Boolean) ? 0.85 : 0.65) : 0.3;
  return { kind: 'richTable', confidence, consumed: 1, forced: false, data };
};
