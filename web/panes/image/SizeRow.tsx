// The export size tool's row: the size the picture is written at on save.
import type { Resize, ResizeMode } from './edits';
import { NumberField, selectClass, ToolRow } from './controls';

const LIMITS: Record<ResizeMode, { min: number; max: number; start: number }> = {
  percent: { min: 1, max: 800, start: 100 },
  width: { min: 16, max: 32000, start: 1200 },
  height: { min: 16, max: 32000, start: 1200 },
};

/** The setting after choosing a mode: percent starts at 100, a width or height at 1200. */
export function resizeFor(mode: Resize['mode']): Resize {
  return mode === 'original' ? { mode } : { mode, value: LIMITS[mode].start };
}

export function SizeRow({ resize, onResize }: { resize: Resize; onResize(resize: Resize): void }) {
  const limits = resize.mode === 'original' ? null : LIMITS[resize.mode];
  return (
    <ToolRow label="Export size">
      <select
        value={resize.mode}
        title="Export size"
        aria-label="Export size"
        onChange={(event) => onResize(resizeFor(event.target.value as Resize['mode']))}
        className={selectClass}
      >
        <option value="original">original</option>
        <option value="percent">percent</option>
        <option value="width">width</option>
        <option value="height">height</option>
      </select>
      {resize.mode !== 'original' && limits && (
        <NumberField
          title={`Export ${resize.mode}`}
          value={resize.value}
          min={limits.min}
          max={limits.max}
          fallback={Math.max(limits.min, 1)}
          onValue={(value) => onResize({ mode: resize.mode, value })}
        />
      )}
      <span className="text-[12px]">applied on Save / Save As</span>
    </ToolRow>
  );
}
