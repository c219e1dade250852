// The building blocks of the settings sections: titled rows, segmented
// choices, on/off switches and buttons, all drawn from the theme's colours.
import type { ReactNode } from 'react';

export function cx(...names: (string | false | null | undefined)[]): string {
  return names.filter(Boolean).join(' ');
}

export const buttonClass = cx(
  'tl-focus tl-press inline-flex h-7 items-center justify-center gap-1.5 rounded-md border border-line bg-panel px-3',
  'text-[12px] font-medium text-paper transition-colors hover:bg-panel-2 disabled:cursor-default disabled:opacity-55',
);

export const primaryButtonClass = cx(
  'tl-focus tl-press inline-flex h-7 items-center justify-center gap-1.5 rounded-md border border-transparent bg-copper px-3',
  'text-[12px] font-medium text-ink transition-colors hover:bg-copper-hi disabled:cursor-default disabled:opacity-55',
);

/** A section's title and the line that says what it is for. */
export function SectionHeader({ id, title, description }: { id: string; title: string; description: string }) {
  return (
    <header className="mb-5">
      <h3 id={id} className="text-[17px] font-semibold tracking-tight text-paper">
        {title}
      </h3>
      <p className="mt-1 text-[12.5px] leading-relaxed text-muted">{description}</p>
    </header>
  );
}

/** A group of rows on one raised card. */
export function Card({ children, className }: { children: ReactNode; className?: string }) {
  return (
    <div className={cx('divide-y divide-line overflow-hidden rounded-lg border border-line bg-panel', className)}>
      {children}
    </div>
  );
}

/** One preference: its name (and an optional hint) on the left, the control on the right. */
export function Row({
  label,
  hint,
  children,
  stacked = false,
  setting,
}: {
  label: string;
  hint?: ReactNode;
  children: ReactNode;
  /** Puts the control below the name, for wide controls. */
  stacked?: boolean;
  /** The settings field the row controls, for tests that drive the dialog. */
  setting?: string;
}) {
  return (
    <div
      data-tl-setting={setting}
      className={cx('px-4 py-3', stacked ? 'flex flex-col gap-2.5' : 'flex items-center justify-between gap-6')}
    >
      <div className="min-w-0">
        <div className="text-[13px] font-medium text-paper">{label}</div>
        {hint && <div className="mt-0.5 text-[12px] leading-snug text-muted">{hint}</div>}
      </div>
      <div className={cx('flex shrink-0 items-center gap-2', stacked && 'flex-wrap')}>{children}</div>
    </div>
  );
}

export interface SegmentOption<T> {
  value: T;
  text: string;
  /** The option's accessible name when its text alone does not say what it sets. */
  label?: string;
}

/** A row of mutually exclusive options; the chosen one is pressed. */
export function Segmented<T extends string | number | boolean>({
  label,
  options,
  value,
  onChange,
}: {
  label: string;
  options: readonly SegmentOption<T>[];
  value: T | null;
  onChange: (value: T) => void;
}) {
  return (
    <div role="group" aria-label={label} className="inline-flex rounded-md border border-line bg-panel-2 p-0.5">
      {options.map((option) => {
        const on = option.value === value;
        return (
          <button
            key={String(option.value)}
            type="button"
            aria-pressed={on}
            aria-label={option.label}
            data-tl-option={String(option.value)}
            onClick={() => onChange(option.value)}
            className={cx(
              'tl-focus tl-press h-6 min-w-9 rounded-[5px] px-2.5 text-[12px] font-medium transition-colors',
              on ? 'bg-panel text-paper shadow-sm' : 'text-muted hover:text-paper',
            )}
          >
            {option.text}
          </button>
        );
      })}
    </div>
  );
}

/** An on/off choice; each option is named after the row ("Spell check on"). */
export function OnOff({ label, value, onChange }: { label: string; value: boolean; onChange: (on: boolean) => void }) {
  return (
    <Segmented
      label={label}
      value={value}
      onChange={onChange}
      options={[
        { value: true, text: 'on', label: `${label} on` },
        { value: false, text: 'off', label: `${label} off` },
      ]}
    />
  );
}
