// The crop tool's row: the aspect, then apply, cancel or clear.
import { ASPECTS } from './crop';
import { RowButton, selectClass, ToolRow } from './controls';

export interface CropRowProps {
  aspect: string;
  onAspect(label: string): void;
  onApply(): void;
  onCancel(): void;
  onClear(): void;
}

export function CropRow({ aspect, onAspect, onApply, onCancel, onClear }: CropRowProps) {
  return (
    <ToolRow label="Crop">
      <label className="flex items-center gap-2">
        aspect
        <select value={aspect} onChange={(event) => onAspect(event.target.value)} title="Crop aspect" className={selectClass}>
          {ASPECTS.map(({ label }) => (
            <option key={label} value={label}>
              {label}
            </option>
          ))}
        </select>
      </label>
      <RowButton title="Apply crop" onRun={onApply}>
        apply
      </RowButton>
      <RowButton title="Cancel crop" onRun={onCancel}>
        cancel
      </RowButton>
      <RowButton title="Clear crop" onRun={onClear}>
        clear
      </RowButton>
    </ToolRow>
  );
}
