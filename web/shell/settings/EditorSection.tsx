import { SOURCE_SIZES } from '../theme/presets';
import { buttonClass, Card, OnOff, Row, Segmented } from './controls';
import { useSettings } from './SettingsProvider';

const SIZE_NAMES: Record<string, string> = { small: 'Small', normal: 'Normal', large: 'Large', 'x-large': 'Extra large' };

const SIZE_OPTIONS = SOURCE_SIZES.map((size) => ({
  value: size.px,
  text: size.label,
  label: `${SIZE_NAMES[size.label] ?? size.label} source editor size (${size.px}px)`,
}));

/** Writing and source-editing behaviour. */
export function EditorSection() {
  const { settings, update, reset } = useSettings();
  return (
    <div className="flex flex-col gap-4">
      <Card>
        <Row label="Source size" setting="sourceFontSizePx">
          <Segmented
            label="Source size"
            options={SIZE_OPTIONS}
            value={settings.sourceFontSizePx}
            onChange={(sourceFontSizePx) => update({ sourceFontSizePx })}
          />
        </Row>
        <Row label="Spell check" setting="spellcheck">
          <OnOff label="Spell check" value={settings.spellcheck} onChange={(spellcheck) => update({ spellcheck })} />
        </Row>
        <Row label="Word wrap" setting="wordWrap">
          <OnOff label="Word wrap" value={settings.wordWrap} onChange={(wordWrap) => update({ wordWrap })} />
        </Row>
        <Row label="Format on save" hint="Reindent Markdown & HTML source when you save." setting="formatOnSave">
          <OnOff
            label="Format on save"
            value={settings.formatOnSave}
            onChange={(formatOnSave) => update({ formatOnSave })}
          />
        </Row>
        <Row
          label="Auto save"
          hint="Save file-backed edits after you pause. Untitled drafts wait for their first Save."
          setting="autoSave"
        >
          <OnOff label="Auto save" value={settings.autoSave} onChange={(autoSave) => update({ autoSave })} />
        </Row>
      </Card>
      <div>
        <button type="button" className={buttonClass} onClick={reset}>
          Reset to defaults
        </button>
      </div>
    </div>
  );
}
