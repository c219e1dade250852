// The small controls the tool rows are made of, styled alike.
import { useEffect, useRef, useState, type ReactNode } from 'react';

export const fieldClass =
  'tl-focus h-7 rounded-md border border-line bg-panel px-2 text-[12.5px] text-paper disabled:opacity-45';
export const selectClass = `${fieldClass} pr-7`;

export function ToolRow({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div role="toolbar" aria-label={label} data-tl-image-tool-row="" className="flex min-h-10 flex-wrap items-center gap-x-2.5 gap-y-1 border-b border-line bg-panel px-3 py-1.5 text-[12.5px] text-muted">
      {children}
    </div>
  );
}

export function RowButton({ title, onRun, pressed, disabled, children }: { title: string; onRun(): void; pressed?: boolean; disabled?: boolean; children: ReactNode }) {
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      aria-pressed={pressed}
      disabled={disabled}
      onClick={onRun}
      className={`tl-focus tl-press h-7 rounded-md border border-line px-2.5 text-[12.5px] disabled:opacity-45 ${
        pressed ? 'bg-copper/15 text-paper' : 'bg-panel text-paper hover:bg-panel-2'
      }`}
    >
      {children}
    </button>
  );
}

/** A number field that takes a value only once it reads as one in range, and settles what is left when it loses focus. */
export function NumberField({
  title,
  value,
  min,
  max,
  fallback,
  disabled,
  onValue,
  width = 'w-20',
}: {
  title: string;
  value: number;
  min: number;
  max: number;
  /** What an entry that is no number becomes. */
  fallback: number;
  disabled?: boolean;
  onValue(value: number): void;
  width?: string;
}) {
  const [text, setText] = useState(String(value));
  const editing = useRef(false);
  useEffect(() => {
    if (!editing.current) setText(String(value));
  }, [value]);
  const settle = () => {
    editing.current = false;
    const number = Number(text);
    const settled = text.trim() !== '' && Number.isFinite(number) ? Math.min(max, Math.max(min, number)) : fallback;
    setText(String(settled));
    if (settled !== value) onValue(settled);
  };
  return (
    <input
      type="number"
      title={title}
      aria-label={title}
      min={min}
      max={max}
      value={text}
      disabled={disabled}
      onFocus={() => {
        editing.current = true;
      }}
      onChange={(event) => {
        setText(event.target.value);
        const number = Number(event.target.value);
        if (event.target.value.trim() !== '' && Number.isFinite(number) && number >= min && number <= max) onValue(number);
      }}
      onBlur={settle}
      onKeyDown={(event) => {
        if (event.key === 'Enter') settle();
      }}
      className={`${fieldClass} ${width} tabular-nums [appearance:textfield] [&::-webkit-inner-spin-button]:appearance-none [&::-webkit-outer-spin-button]:appearance-none`}
    />
  );
}
