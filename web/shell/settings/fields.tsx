// Rows bound to one field of the settings record: each shows the field's value
// and writes the user's choice back through the settings provider.
import type { ReactNode } from 'react';
import { buttonClass, OnOff, Row, Segmented, type SegmentOption } from './controls';
import type { Settings, SettingsPatch } from './record';
import { useSettings } from './SettingsProvider';

/** The fields that hold one of a few plain values. */
type ChoiceField = {
  [K in keyof Settings]: Settings[K] extends string | number | boolean ? K : never;
}[keyof Settings];

type SwitchField = { [K in keyof Settings]: Settings[K] extends boolean ? K : never }[keyof Settings];

/** A row of choices for a field; the choice group is named after the row. */
export function ChoiceRow<K extends ChoiceField>({
  label,
  setting,
  options,
}: {
  label: string;
  setting: K;
  options: readonly SegmentOption<Settings[K]>[];
}) {
  const { settings, update } = useSettings();
  return (
    <Row label={label} setting={setting}>
      <Segmented
        label={label}
        options={options}
        value={settings[setting]}
        onChange={(value) => update({ [setting]: value } as SettingsPatch)}
      />
    </Row>
  );
}

/** An on/off row for a yes-or-no field. */
export function SwitchRow({ label, hint, setting }: { label: string; hint?: ReactNode; setting: SwitchField }) {
  const { settings, update } = useSettings();
  return (
    <Row label={label} hint={hint} setting={setting}>
      <OnOff label={label} value={settings[setting]} onChange={(on) => update({ [setting]: on })} />
    </Row>
  );
}

/** Puts every field back to its default. */
export function ResetToDefaults() {
  const { reset } = useSettings();
  return (
    <div>
      <button type="button" className={buttonClass} onClick={reset}>
        Reset to defaults
      </button>
    </div>
  );
}
