// The adjust tool's row: one slider per colour adjustment, each with its value.
import type { Adjustments } from './edits';
import { ToolRow } from './controls';

interface Slider {
  key: keyof Adjustments;
  label: string;
  min: number;
  max: number;
  step: number;
}

export const SLIDERS: readonly Slider[] = Object.freeze([
  { key: 'brightness', label: 'brightness', min: 0, max: 200, step: 1 },
  { key: 'contrast', label: 'contrast', min: 0, max: 200, step: 1 },
  { key: 'saturation', label: 'saturation', min: 0, max: 200, step: 1 },
  { key: 'hue', label: 'hue', min: -180, max: 180, step: 1 },
  { key: 'grayscale', label: 'gray', min: 0, max: 100, step: 1 },
  { key: 'sepia', label: 'sepia', min: 0, max: 100, step: 1 },
  { key: 'blur', label: 'blur', min: 0, max: 8, step: 0.25 },
]);

export function AdjustRow({ adjustments, onAdjust }: { adjustments: Adjustments; onAdjust(key: keyof Adjustments, value: number): void }) {
  return (
    <ToolRow label="Adjust">
      {SLIDERS.map(({ key, label, min, max, step }) => (
        <label key={key} className="flex items-center gap-1.5">
          {label}
          <input
            type="range"
            min={min}
            max={max}
            step={step}
            value={adjustments[key]}
            aria-label={label}
            data-tl-image-adjust={key}
            onChange={(event) => onAdjust(key, Number(event.target.value))}
            className="tl-focus w-24 accent-copper"
          />
          <output className="w-8 text-right tabular-nums text-paper">{Math.round(adjustments[key])}</output>
        </label>
      ))}
    </ToolRow>
  );
}
