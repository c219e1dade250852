// The text tool's row: the selected layer's text, face, colour, size and
// weight, and adding and deleting layers.
import { FONT_CHOICES } from '../../shell/services';
import { fieldClass, NumberField, RowButton, selectClass, ToolRow } from './controls';
import { NEW_LAYER, type TextLayer } from './edits';
import { isAppFont, type SystemFonts } from './fonts';

export interface TextRowProps {
  layer: TextLayer | null;
  systemFonts: SystemFonts;
  onChange(change: Partial<TextLayer>): void;
  onAdd(): void;
  onDelete(): void;
}

function systemHeading(fonts: SystemFonts): string {
  if (fonts.state === 'loading') return 'loading...';
  if (fonts.state === 'failed') return 'unavailable';
  return fonts.families.length > 0 ? 'System fonts' : 'System';
}

export function TextRow({ layer, systemFonts, onChange, onAdd, onDelete }: TextRowProps) {
  const none = layer === null;
  const family = layer?.fontFamily ?? '';
  const families = systemFonts.state === 'ready' ? systemFonts.families : [];
  // A layer may carry a system family this system does not list (a picture edited elsewhere).
  const unlisted = family !== '' && !isAppFont(family) && !families.includes(family);
  return (
    <ToolRow label="Text">
      <input
        type="text"
        value={layer?.text ?? ''}
        placeholder="select text"
        aria-label="Layer text"
        disabled={none}
        onChange={(event) => onChange({ text: event.target.value })}
        className={`${fieldClass} w-32`}
      />
      <label className="flex items-center gap-1.5">
        font
        <select
          title="Tessel fonts"
          value={isAppFont(family) ? family : ''}
          disabled={none}
          onChange={(event) => {
            if (event.target.value) onChange({ fontFamily: event.target.value });
          }}
          className={`${selectClass} w-32`}
        >
          <option value="">Tessel</option>
          {FONT_CHOICES.map((font) => (
            <option key={font.id} value={font.id} style={{ fontFamily: font.stack }}>
              {font.name}
            </option>
          ))}
        </select>
      </label>
      <label className="flex items-center gap-1.5">
        system
        <select
          title="Installed system fonts"
          value={isAppFont(family) ? '' : family}
          disabled={none || systemFonts.state !== 'ready'}
          onChange={(event) => {
            if (event.target.value) onChange({ fontFamily: event.target.value });
          }}
          className={`${selectClass} w-36`}
        >
          <option value="">{systemHeading(systemFonts)}</option>
          {unlisted && <option value={family}>{family}</option>}
          {families.map((name) => (
            <option key={name} value={name}>
              {name}
            </option>
          ))}
        </select>
      </label>
      <input
        type="color"
        title="Text color"
        aria-label="Text color"
        value={layer?.color ?? NEW_LAYER.color}
        disabled={none}
        onChange={(event) => onChange({ color: event.target.value })}
        className="tl-focus h-7 w-9 cursor-pointer rounded-md border border-line bg-panel p-0.5 disabled:opacity-45"
      />
      <NumberField title="Text size" value={Math.round(layer?.size ?? NEW_LAYER.size)} min={8} max={240} fallback={NEW_LAYER.size} disabled={none} onValue={(size) => onChange({ size })} width="w-16" />
      <RowButton title="Bold" pressed={layer?.bold ?? false} disabled={none} onRun={() => onChange({ bold: !layer?.bold })}>
        <b>B</b>
      </RowButton>
      <RowButton title="Delete text" disabled={none} onRun={onDelete}>
        delete
      </RowButton>
      <RowButton title="Add text" onRun={onAdd}>
        add
      </RowButton>
    </ToolRow>
  );
}
