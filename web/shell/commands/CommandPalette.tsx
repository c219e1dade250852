// The command palette: one input over a ranked list of tabs, recent files and
// commands; the keyboard moves through the list and Enter runs the row.
import { useEffect, useId, useMemo, useRef, useState, type KeyboardEvent as ReactKeyboardEvent } from 'react';
import { createPortal } from 'react-dom';
import { useDialogKeys, useExit } from '../workspace/dialogKeys';
import { BACKDROP } from '../workspace/Modal';
import { rankByLabel } from './fuzzy';
import type { PaletteItem } from './paletteItems';

/** Length of the exit animation; the palette stays mounted for it. */
export const PALETTE_EXIT_MS = 80;

export const PALETTE_PLACEHOLDER = 'Go to a file or run a command…';

export interface CommandPaletteProps {
  items: readonly PaletteItem[];
  /** Called once the exit animation has played; the owner then unmounts the palette. */
  onClose(): void;
}

export function CommandPalette({ items, onClose }: CommandPaletteProps) {
  const [query, setQuery] = useState('');
  // Kept when the query changes (clamped to the list), so typing does not jump the highlight back.
  const [highlight, setHighlight] = useState(0);
  const input = useRef<HTMLInputElement>(null);
  const panel = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLUListElement>(null);
  const listId = useId();
  const optionId = (index: number) => `${listId}-option-${index}`;

  const shown = useMemo(() => rankByLabel(items, query), [items, query]);
  const current = shown.length === 0 ? -1 : Math.min(highlight, shown.length - 1);

  const { leaving, leave } = useExit(onClose, PALETTE_EXIT_MS);
  // The item runs once the palette is gone; one that opened a dialog keeps the focus there.
  const finish = (item?: PaletteItem) => leave(item ? () => item.run() : undefined);
  useDialogKeys(panel, { onEscape: () => finish(), initialFocus: '[data-tl-palette-input]' });

  useEffect(() => {
    if (current < 0) return;
    const row = list.current?.children[current] as HTMLElement | undefined;
    row?.scrollIntoView?.({ block: 'nearest' });
  }, [current]);

  const onInputKey = (event: ReactKeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      if (shown.length === 0) return;
      const step = event.key === 'ArrowDown' ? 1 : -1;
      setHighlight(Math.max(0, Math.min(shown.length - 1, current + step)));
    } else if (event.key === 'Enter') {
      event.preventDefault();
      const item = shown[current];
      if (item) finish(item);
    }
  };

  return createPortal(
    <div
      data-tl-palette-backdrop=""
      className={`fixed inset-0 z-50 flex items-start justify-center ${BACKDROP} px-4 pt-[12vh] ${leaving ? 'tl-pop-out' : 'tl-fade-in'}`}
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) finish();
      }}
    >
      <div
        ref={panel}
        role="dialog"
        aria-modal="true"
        aria-label="Command palette"
        data-tl-palette=""
        style={{ width: 560, maxWidth: '90vw' }}
        className={`${leaving ? 'tl-pop-out' : 'tl-pop-in'} tl-pop-modal overflow-hidden rounded-xl border border-line bg-panel text-paper shadow-2xl`}
      >
        <input
          ref={input}
          type="text"
          role="combobox"
          aria-expanded="true"
          aria-controls={listId}
          aria-autocomplete="list"
          aria-label={PALETTE_PLACEHOLDER}
          aria-activedescendant={current >= 0 ? optionId(current) : undefined}
          placeholder={PALETTE_PLACEHOLDER}
          spellCheck={false}
          autoComplete="off"
          data-tl-palette-input=""
          value={query}
          onChange={(event) => setQuery(event.target.value)}
          onKeyDown={onInputKey}
          className="w-full border-b border-line bg-transparent px-4 py-3 text-[14px] text-paper outline-none placeholder:text-muted"
        />
        {shown.length === 0 ? (
          <p data-tl-palette-empty="" className="px-4 py-5 text-center text-[13px] text-muted">
            No matches.
          </p>
        ) : (
          <ul
            ref={list}
            id={listId}
            role="listbox"
            aria-label="Results"
            data-tl-palette-list=""
            className="max-h-[50vh] overflow-y-auto p-1.5"
          >
            {shown.map((item, index) => (
              <li
                key={item.id}
                id={optionId(index)}
                role="option"
                aria-selected={index === current}
                data-tl-palette-item={item.id}
                onMouseMove={() => {
                  if (index !== current) setHighlight(index);
                }}
                onMouseDown={(event) => event.preventDefault()}
                onClick={() => finish(item)}
                className={`flex cursor-pointer items-center gap-3 rounded-md px-3 py-1.5 text-[13px] ${
                  index === current ? 'bg-copper/15 text-paper' : 'text-paper'
                }`}
              >
                <span className="min-w-0 flex-1 truncate">{item.label}</span>
                {item.hint ? <span className="shrink-0 text-[11.5px] text-muted">{item.hint}</span> : null}
              </li>
            ))}
          </ul>
        )}
      </div>
    </div>,
    document.body,
  );
}
