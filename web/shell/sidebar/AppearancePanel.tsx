// The sidebar's quick appearance choices: the four quick theme presets, the
// interface fonts, and the way to the full settings.
import { useSettings } from '../settings/SettingsProvider';
import { FONT_CHOICES, findThemePreset, QUICK_PRESET_IDS } from '../theme/presets';

export interface AppearancePanelProps {
  /** "More settings…": opens the settings dialog. */
  onMoreSettings(): void;
  /** Closes the popover after a choice that leaves it. */
  onDone?: () => void;
}

const heading = 'px-1.5 pt-1 pb-1.5 text-[10.5px] font-semibold tracking-[0.12em] text-muted uppercase';

export function AppearancePanel({ onMoreSettings, onDone }: AppearancePanelProps) {
  const { settings, update } = useSettings();
  return (
    <div data-tl-appearance="" className="flex flex-col gap-2 p-1">
      <section aria-label="Theme">
        <h3 className={heading}>Theme</h3>
        <div className="flex gap-2 px-1.5">
          {QUICK_PRESET_IDS.map((id) => {
            const preset = findThemePreset(id);
            if (!preset) return null;
            const current = settings.themeId === id;
            return (
              <button
                key={id}
                type="button"
                role="menuitemradio"
                aria-checked={current}
                aria-label={preset.name}
                title={preset.name}
                onClick={() => update({ themeId: id })}
                className={`tl-focus tl-press h-7 w-7 overflow-hidden rounded-full ${
                  current ? 'ring-2 ring-copper ring-offset-2 ring-offset-panel' : 'ring-1 ring-line'
                }`}
                style={{
                  background: `conic-gradient(${preset.ink} 0 120deg, ${preset.primary} 120deg 240deg, ${preset.paper} 240deg 360deg)`,
                }}
              />
            );
          })}
        </div>
      </section>
      <section aria-label="Font">
        <h3 className={heading}>Font</h3>
        <div className="grid grid-cols-4 gap-1 px-1">
          {FONT_CHOICES.map((font) => {
            const current = settings.fontFamily === font.id;
            return (
              <button
                key={font.id}
                type="button"
                role="menuitemradio"
                aria-checked={current}
                title={font.name}
                onClick={() => update({ fontFamily: font.id })}
                style={{ fontFamily: font.stack }}
                className={`tl-focus tl-press truncate rounded-md px-1.5 py-1 text-[12px] ${
                  current ? 'bg-copper/15 text-paper ring-1 ring-copper/60' : 'text-muted hover:bg-panel-2 hover:text-paper'
                }`}
              >
                {font.name.split(' ')[0]}
              </button>
            );
          })}
        </div>
      </section>
      <div className="mt-0.5 border-t border-line pt-1">
        <button
          type="button"
          role="menuitem"
          onClick={() => {
            onDone?.();
            onMoreSettings();
          }}
          className="tl-focus w-full rounded-md px-2.5 py-1.5 text-left text-[13px] text-paper hover:bg-panel-2"
        >
          More settings…
        </button>
      </div>
    </div>
  );
}
