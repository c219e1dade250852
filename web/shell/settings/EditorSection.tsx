import { SOURCE_SIZES } from '../theme/presets';
import { Card } from './controls';
import { ChoiceRow, ResetToDefaults, SwitchRow } from './fields';

const SIZE_NAMES: Record<string, string> = { small: 'Small', normal: 'Normal', large: 'Large', 'x-large': 'Extra large' };

const SIZE_OPTIONS = SOURCE_SIZES.map((size) => ({
  value: size.px,
  text: size.label,
  label: `${SIZE_NAMES[size.label] ?? size.label} source editor size (${size.px}px)`,
}));

/** Writing and source-editing behaviour. */
export function EditorSection() {
  return (
    <div className="flex flex-col gap-4">
      <Card>
        <ChoiceRow label="Source size" setting="sourceFontSizePx" options={SIZE_OPTIONS} />
        <SwitchRow label="Spell check" setting="spellcheck" />
        <SwitchRow label="Word wrap" setting="wordWrap" />
        <SwitchRow label="Format on save" hint="Reindent Markdown & HTML source when you save." setting="formatOnSave" />
        <SwitchRow
          label="Auto save"
          hint="Save file-backed edits after you pause. Untitled drafts wait for their first Save."
          setting="autoSave"
        />
      </Card>
      <ResetToDefaults />
    </div>
  );
}
