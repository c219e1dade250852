// Sorting the rows of a sortable table by one column, and the bars of its numeric columns.
import { cellNumber } from './richTable';

export type SortDirection = 'ascending' | 'descending';

export interface SortState {
  column: number;
  direction: SortDirection;
}

/** The sort after a click on `column`: ascending, or descending when that column is already ascending. */
export function nextSort(current: SortState | null, column: number): SortState {
  return { column, direction: current?.column === column && current.direction === 'ascending' ? 'descending' : 'ascending' };
}

/** The rows sorted by `state`: numbers as numbers in a numeric column, text by the locale otherwise. */
export function sortRows(rows: readonly string[][], state: SortState, numeric: boolean): string[][] {
  const sign = state.direction === 'ascending' ? 1 : -1;
  const cell = (row: readonly string[]) => row[state.column] ?? '';
  const compare = numeric
    ? (a: readonly string[], b: readonly string[]) => (cellNumber(cell(a)) ?? 0) - (cellNumber(cell(b)) ?? 0)
    : (a: readonly string[], b: readonly string[]) => cell(a).localeCompare(cell(b));
  return [...rows].sort((a, b) => sign * compare(a, b));
}

/** The largest value of a column (a cell that is no number counts as 0). */
export function columnMax(rows: readonly string[][], column: number): number {
  return rows.reduce((max, row) => Math.max(max, cellNumber(row[column] ?? '') ?? 0), 0);
}

export const BAR_MAX_PX = 60;

/** The width of a cell's bar in pixels. */
export function barWidth(value: number, max: number): number {
  return Math.max(2, (value / max) * BAR_MAX_PX);
}
