import { resolveAccents, resolveBodyTheme, resolveShellTheme } from '../theme/engine';
import {
  ACCENT_PRESETS,
  accentColour,
  findAccentPreset,
  findThemePreset,
  QUICK_PRESET_IDS,
  THEME_PICKER,
  type AccentPreset,
  type ThemeMode,
  type ThemePreset,
} from '../theme/presets';
import { buttonClass, Card, cx, Row, Segmented } from './controls';
import type { Settings, SettingsPatch } from './record';
import { useSettings } from './SettingsProvider';

export const CUSTOM_CHOICE = 'custom';
export const BLACK_PARCHMENT_CHOICE = 'black-shell-parchment-body';

/** A dark frame around a parchment page, with blue tools and sage code. */
const BLACK_PARCHMENT: SettingsPatch = {
  themeId: 'parchment-sienna',
  bodyThemeId: 'parchment-sienna',
  shellThemeId: 'black-grey',
  primaryAccentId: 'blue',
  secondaryAccentId: 'sage',
};

/** Which entry of the preset list describes the record. */
export function presetChoice(settings: Settings): string {
  const combo = Object.entries(BLACK_PARCHMENT).every(([key, value]) => settings[key as keyof Settings] === value);
  if (combo) return BLACK_PARCHMENT_CHOICE;
  const plain =
    settings.shellThemeId === null &&
    settings.bodyThemeId === null &&
    settings.primaryAccentId === null &&
    settings.secondaryAccentId === null &&
    !settings.customPrimary &&
    !settings.customSecondary;
  return plain && QUICK_PRESET_IDS.includes(settings.themeId) ? settings.themeId : CUSTOM_CHOICE;
}


/** The accent marked in a row: the chosen one, or else the preset matching the colour in force. */
export function markedAccent(accentId: string | null, resolved: string, mode: ThemeMode): string | null {
  const chosen = findAccentPreset(accentId);
  if (chosen) return chosen.id;
  const colour = resolved.toLowerCase();
  return ACCENT_PRESETS.find((accent) => accentColour(accent, mode).toLowerCase() === colour)?.id ?? null;
}

const selectClass =
  'tl-focus h-7 rounded-md border border-line bg-ink pr-7 pl-2.5 text-[12.5px] text-paper hover:bg-panel-2';

/** Surfaces and accents. */
export function ThemeSection() {
  const { settings, update, reset } = useSettings();
  const body = resolveBodyTheme(settings);
  const shell = resolveShellTheme(settings);
  const accents = resolveAccents(settings);
  const choice = presetChoice(settings);

  const choose = (value: string) => {
    if (value === BLACK_PARCHMENT_CHOICE) update(BLACK_PARCHMENT);
    else if (value !== CUSTOM_CHOICE) update({ themeId: value });
  };

  return (
    <Card>
      <Row label="Starting point" setting="themeId">
        <Segmented
          label="Starting point"
          options={[
            { value: 'dark', text: 'Dark' },
            { value: 'light', text: 'Light' },
          ]}
          value={body.mode}
          onChange={(mode) => update({ themeId: mode === 'dark' ? 'tessel-night' : 'parchment-sienna' })}
        />
      </Row>
      <Row label="Preset">
        <select
          aria-label="Preset"
          value={choice}
          onChange={(event) => choose(event.target.value)}
          className={selectClass}
          data-tl-theme-preset=""
        >
          <option value={CUSTOM_CHOICE}>Custom combination</option>
          {QUICK_PRESET_IDS.map((id) => (
            <option key={id} value={id}>
              {findThemePreset(id)?.name ?? id}
            </option>
          ))}
          <option value={BLACK_PARCHMENT_CHOICE}>Black shell + Parchment body</option>
        </select>
        <button type="button" className={buttonClass} onClick={reset}>
          Reset
        </button>
      </Row>
      <PresetTiles
        row="Shell"
        hint="Sidebar and app chrome"
        setting="shellThemeId"
        marked={shell.id}
        stripes={(preset) => [preset.chrome, preset.chrome2, preset.chromePaper]}
      />
      <PresetTiles
        row="Body"
        hint="Workspace and documents"
        setting="bodyThemeId"
        marked={body.id}
        stripes={(preset) => [preset.ink, preset.panel2, preset.paper]}
      />
      <AccentSwatches
        row="Interface accent"
        hint="Tools, links, focus, and selection"
        setting="primaryAccentId"
        custom="customPrimary"
        mode={body.mode}
        resolved={accents.primary}
      />
      <AccentSwatches
        row="Code accent"
        hint="Syntax and secondary status"
        setting="secondaryAccentId"
        custom="customSecondary"
        mode={body.mode}
        resolved={accents.secondary}
      />
    </Card>
  );
}

/** A row of theme presets for one surface; picking one sets that surface's field. */
function PresetTiles({
  row,
  hint,
  setting,
  marked,
  stripes,
}: {
  row: string;
  hint: string;
  setting: 'shellThemeId' | 'bodyThemeId';
  marked: string;
  stripes: (preset: ThemePreset) => string[];
}) {
  const { update } = useSettings();
  return (
    <Row label={row} hint={hint} stacked setting={setting}>
      <div role="group" aria-label={row} className="grid w-full grid-cols-6 gap-2">
        {THEME_PICKER.map(({ id, label }) => {
          const preset = findThemePreset(id);
          if (!preset) return null;
          const on = marked === id;
          return (
            <button
              key={id}
              type="button"
              aria-label={`${row}: ${preset.name}`}
              aria-pressed={on}
              data-tl-preset={id}
              onClick={() => update({ [setting]: id })}
              className={cx(
                'tl-focus tl-press group flex flex-col gap-1.5 rounded-lg border p-1.5 text-left transition-colors',
                on ? 'border-copper bg-copper/10' : 'border-line hover:border-muted-2 hover:bg-panel-2',
              )}
            >
              <span aria-hidden="true" className="flex h-9 overflow-hidden rounded-md border border-line">
                {stripes(preset).map((colour, index) => (
                  <span key={index} className="flex-1" style={{ background: colour }} />
                ))}
              </span>
              <span className={cx('px-0.5 text-[11.5px] font-medium', on ? 'text-paper' : 'text-muted')}>{label}</span>
            </button>
          );
        })}
      </div>
    </Row>
  );
}

/**
 * A row of accent swatches; picking one sets the accent field and drops the
 * free colour that would otherwise win over it.
 */
function AccentSwatches({
  row,
  hint,
  setting,
  custom,
  mode,
  resolved,
}: {
  row: string;
  hint: string;
  setting: 'primaryAccentId' | 'secondaryAccentId';
  custom: 'customPrimary' | 'customSecondary';
  mode: ThemeMode;
  /** The accent colour in force. */
  resolved: string;
}) {
  const { settings, update } = useSettings();
  const marked = markedAccent(settings[setting], resolved, mode);
  return (
    <Row label={row} hint={hint} stacked setting={setting}>
      <div role="group" aria-label={row} className="flex flex-wrap gap-2">
        {ACCENT_PRESETS.map((accent: AccentPreset) => {
          const on = marked === accent.id;
          return (
            <button
              key={accent.id}
              type="button"
              aria-label={`${row}: ${accent.name}`}
              aria-pressed={on}
              title={accent.name}
              data-tl-accent={accent.id}
              onClick={() => update({ [setting]: accent.id, [custom]: null })}
              className={cx(
                'tl-focus tl-press size-7 rounded-full border-2 p-0.5 transition-colors',
                on ? 'border-paper' : 'border-transparent hover:border-line',
              )}
            >
              <span aria-hidden="true" className="block size-full rounded-full" style={{ background: accentColour(accent, mode) }} />
            </button>
          );
        })}
      </div>
    </Row>
  );
}
