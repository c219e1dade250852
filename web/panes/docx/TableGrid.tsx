// The table picker: a grid of 10 rows by 8 columns; the cells up to the one
// under the pointer light up, and a press inserts a table of that size.
import { useState } from 'react';

export const GRID_ROWS = 10;
export const GRID_COLUMNS = 8;

export function tableGridLabel(size: { rows: number; columns: number } | null): string {
  return size ? `${size.rows} × ${size.columns}` : 'Insert table';
}

export function TableGrid({ onPick }: { onPick(rows: number, columns: number): void }) {
  const [size, setSize] = useState<{ rows: number; columns: number } | null>(null);
  return (
    <div className="p-1.5" onMouseLeave={() => setSize(null)}>
      <div className="grid gap-0.5" style={{ gridTemplateColumns: `repeat(${GRID_COLUMNS}, 1rem)` }}>
        {Array.from({ length: GRID_ROWS * GRID_COLUMNS }, (_, index) => {
          const rows = Math.floor(index / GRID_COLUMNS) + 1;
          const columns = (index % GRID_COLUMNS) + 1;
          const lit = size !== null && rows <= size.rows && columns <= size.columns;
          return (
            <button
              key={index}
              type="button"
              role="menuitem"
              tabIndex={-1}
              aria-label={`${rows} × ${columns}`}
              data-tl-table-cell={`${rows}x${columns}`}
              onMouseEnter={() => setSize({ rows, columns })}
              onFocus={() => setSize({ rows, columns })}
              onMouseDown={(event) => {
                if (event.button !== 0) return;
                event.preventDefault();
                onPick(rows, columns);
              }}
              onClick={(event) => {
                if (event.detail === 0) onPick(rows, columns);
              }}
              className={`h-4 w-4 rounded-[3px] border ${lit ? 'border-copper bg-copper/30' : 'border-line bg-ink'}`}
            />
          );
        })}
      </div>
      <div data-tl-table-size="" className="mt-1.5 text-center text-[12px] text-muted">
        {tableGridLabel(size)}
      </div>
    </div>
  );
}
