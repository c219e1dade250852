import { useEffect, useId, useState } from 'react';
import { listSystemFonts } from '../bridge';
import { findFontChoice, FONT_CHOICES, LINE_HEIGHT_RANGE, READING_SIZES } from '../theme/presets';
import { buttonClass, Card, cx, Row } from './controls';
import { ChoiceRow, ResetToDefaults } from './fields';
import { useSettings } from './SettingsProvider';

const SIZE_OPTIONS = READING_SIZES.map((size) => ({
  value: size.px,
  text: size.label,
  label: `${size.label} reading size (${size.px}px)`,
}));

const CONTRASTS = [
  { value: 'normal', text: 'normal', label: 'Normal reading contrast' },
  { value: 'high', text: 'high', label: 'High reading contrast' },
] as const;


const chipClass = (on: boolean) =>
  cx(
    'tl-focus tl-press h-8 rounded-md border px-3 text-[13px] transition-colors',
    on ? 'border-copper bg-copper/12 text-paper' : 'border-line bg-panel text-paper hover:bg-panel-2',
  );

// The installed families, asked for once per page: the list is long and
// rarely changes while the app runs.
let systemFonts: Promise<string[]> | null = null;

function useSystemFonts(): string[] {
  const [fonts, setFonts] = useState<string[]>([]);
  useEffect(() => {
    let live = true;
    systemFonts ??= listSystemFonts().then(
      (list) => {
        // Nothing found (no desktop, or the system did not answer) is asked again next time.
        if (list.length === 0) systemFonts = null;
        return list;
      },
      () => {
        systemFonts = null;
        return [];
      },
    );
    void systemFonts.then((list) => {
      if (live) setFonts(list);
    });
    return () => {
      live = false;
    };
  }, []);
  return fonts;
}

/** The interface font and the reading type of documents. */
export function TypographySection() {
  const { settings, update } = useSettings();
  const systemChosen = findFontChoice(settings.fontFamily) === undefined;
  const [typed, setTyped] = useState(systemChosen ? settings.fontFamily : '');
  const fonts = useSystemFonts();
  const listId = useId();
  const inputId = useId();

  const applyTyped = () => {
    const family = typed.trim();
    if (family !== '') update({ fontFamily: family });
    else document.getElementById(inputId)?.focus();
  };

  return (
    <div className="flex flex-col gap-4">
      <Card>
        <Row
          label="App font"
          hint="Applies to Tessel's interface. Rendered documents keep their own typography."
          stacked
          setting="fontFamily"
        >
          <div role="group" aria-label="App font" className="flex flex-wrap gap-1.5">
            {FONT_CHOICES.map((choice) => (
              <button
                key={choice.id}
                type="button"
                aria-pressed={settings.fontFamily === choice.id}
                data-tl-font={choice.id}
                onClick={() => update({ fontFamily: choice.id })}
                className={chipClass(settings.fontFamily === choice.id)}
                style={{ fontFamily: choice.stack }}
              >
                {choice.name}
              </button>
            ))}
            <button
              type="button"
              aria-pressed={systemChosen}
              data-tl-font="system"
              onClick={applyTyped}
              className={chipClass(systemChosen)}
            >
              System…
            </button>
          </div>
          <div className="flex w-full items-center gap-2">
            <input
              id={inputId}
              type="text"
              list={listId}
              value={typed}
              onChange={(event) => setTyped(event.target.value)}
              onKeyDown={(event) => {
                if (event.key !== 'Enter') return;
                event.preventDefault();
                applyTyped();
              }}
              aria-label="System font family"
              placeholder="Type any installed font (e.g. Cascadia Code, Georgia)…"
              spellCheck={false}
              autoComplete="off"
              className="tl-focus h-8 min-w-0 flex-1 rounded-md border border-line bg-ink px-2.5 text-[13px] text-paper placeholder:text-muted-2"
            />
            <datalist id={listId}>
              {fonts.map((family) => (
                <option key={family} value={family} />
              ))}
            </datalist>
            <button type="button" className={buttonClass} onClick={applyTyped}>
              Apply
            </button>
          </div>
        </Row>
        <ChoiceRow label="Size" setting="fontSizePx" options={SIZE_OPTIONS} />
        <Row label="Line height" setting="lineHeight">
          <input
            type="range"
            min={LINE_HEIGHT_RANGE.min}
            max={LINE_HEIGHT_RANGE.max}
            step={LINE_HEIGHT_RANGE.step}
            value={settings.lineHeight}
            onChange={(event) => update({ lineHeight: Math.round(Number(event.target.value) * 100) / 100 })}
            aria-label="Reading line height"
            className="tl-focus w-40 accent-copper"
          />
          <output className="w-10 text-right text-[12px] text-muted tabular-nums">
            {settings.lineHeight.toFixed(2)}
          </output>
        </Row>
        <ChoiceRow label="Contrast" setting="contrast" options={CONTRASTS} />
      </Card>
      <ResetToDefaults />
    </div>
  );
}
