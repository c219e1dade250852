// The fixed appearance choices: the nine colour presets, the eight accents, the
// font choices and the size scales that the settings offer.

export type ThemeMode = 'dark' | 'light';

/** The colours of one preset: a body (reading surface) set and a darker chrome (frame) set. */
export interface ThemeColours {
  /** Page and reading surface (the dark surface in dark presets). */
  ink: string;
  panel: string;
  panel2: string;
  /** Text colour. */
  paper: string;
  muted: string;
  muted2: string;
  line: string;
  /** Interface accent and its hover shade. */
  primary: string;
  primaryHi: string;
  /** Code and status accent. */
  secondary: string;
  danger: string;
  dangerHi: string;
  chrome: string;
  chrome2: string;
  chromePaper: string;
  chromeMuted: string;
  chromeMuted2: string;
  chromeLine: string;
  chromeHover: string;
}

export interface ThemePreset extends ThemeColours {
  id: string;
  name: string;
  mode: ThemeMode;
}

export interface AccentPreset {
  id: string;
  name: string;
  /** The colour on a dark body. */
  dark: string;
  /** The colour on a light body. */
  light: string;
}

export type FontKind = 'serif' | 'sans' | 'mono';

export interface FontChoice {
  id: string;
  name: string;
  /** CSS font-family list. */
  stack: string;
  kind: FontKind;
}

type Row = [id: string, name: string, mode: ThemeMode, body: string, chrome: string];

// One row per preset: the twelve body colours, then the seven chrome colours, in
// the order of ThemeColours.
const ROWS: Row[] = [
  ['tessel-night', 'Tessel Night', 'dark',
    '#111722 #1A2030 #2D3037 #F4EFE7 #A39A91 #9E9790 #2D3037 #3FA3DE #67B6E5 #3FA3DE #E05050 #F06060',
    '#0B0F18|#111722|#F4EFE7|#A39A91|#9E9790|#1E2535|#1A2030'],
  ['ink-copper', 'Ink & Copper', 'dark',
    '#1B1814 #241F19 #2C261F #FAF8F4 #9A9184 #938D86 #3A372F #C46A3D #D9803F #9DB4A0 #E05050 #F06060',
    '#0F0F0E|#191714|#FAF8F4|#A79F91|#858078|#2E2A23|#241E18'],
  ['slate-amber', 'Slate & Amber', 'dark',
    '#1E232A #272D35 #303742 #E8EAED #9AA2AE #9AA0A9 #39414D #E0A458 #ECB874 #6FA8DC #E05050 #F06060',
    '#10141A|#181D25|#F0F2F5|#AEB5C0|#7D8592|#2B333E|#222936'],
  ['obsidian-iris', 'Obsidian & Iris', 'dark',
    '#211C29 #30283A #3B3246 #F1EDF4 #B0A7BC #AAA3B2 #4B4158 #A78BFA #C0ACFC #67D0D0 #E05050 #F06060',
    '#131118|#211C29|#F5F1F8|#BBB2C6|#91899B|#352E3E|#2A2433'],
  ['black-grey', 'Black & Grey', 'dark',
    '#08090B #111318 #1A1D23 #F2F3F5 #A3A7AF #858B95 #292D35 #C7CBD2 #E4E6EA #8A9099 #E05050 #F06060',
    '#030405|#08090B|#F5F6F7|#A1A6AF|#858B95|#1B1E24|#181B21'],
  ['tessel-paper', 'Tessel Paper', 'light',
    '#F7F3EC #FFFDF8 #EDE8DF #211C18 #6E665F #5A544D #E2DAD1 #0C6AA5 #095785 #0C6AA5 #B3402A #D4503A',
    '#1B2540|#243050|#F7F3EC|#BFC9D4|#A0ABB8|rgba(247, 243, 236, 0.16)|#253558'],
  ['paper-ink', 'Paper & Copper', 'light',
    '#FAF8F4 #FFFFFF #F3EFE8 #1A1814 #6B655B #716C61 #E5E0D6 #B0653B #9D5530 #7C8A6E #B3402A #D4503A',
    '#201A15|#2B241D|#FAF8F4|#C9BCAE|#968A7E|rgba(250, 248, 244, 0.14)|#382B22'],
  ['daylight-slate', 'Daylight & Slate', 'light',
    '#FCFCFD #FFFFFF #F2F4F7 #1B1F26 #5C6470 #6A7079 #E3E6EB #2F6FEB #245BD0 #C2603E #B3402A #D4503A',
    '#182231|#222F43|#F5F8FC|#C2CCD8|#8B97A7|rgba(245, 248, 252, 0.16)|#2B3B55'],
  ['parchment-sienna', 'Parchment & Sienna', 'light',
    '#F3EDE1 #FBF7EF #ECE4D5 #2A2017 #6F6454 #6F6555 #DDD3C0 #A5552B #8E4622 #4F6B5B #B3402A #D4503A',
    '#251A12|#33251A|#F8F1E4|#CEBEA7|#9D8C77|rgba(248, 241, 228, 0.16)|#432F20'],
];

const BODY_KEYS = [
  'ink', 'panel', 'panel2', 'paper', 'muted', 'muted2', 'line',
  'primary', 'primaryHi', 'secondary', 'danger', 'dangerHi',
] as const;
const CHROME_KEYS = [
  'chrome', 'chrome2', 'chromePaper', 'chromeMuted', 'chromeMuted2', 'chromeLine', 'chromeHover',
] as const;

function preset([id, name, mode, body, chrome]: Row): ThemePreset {
  const colours: Record<string, string> = {};
  body.split(' ').forEach((value, i) => (colours[BODY_KEYS[i]!] = value));
  chrome.split('|').forEach((value, i) => (colours[CHROME_KEYS[i]!] = value));
  return Object.freeze({ id, name, mode, ...(colours as unknown as ThemeColours) });
}

/** All presets; the first is also what an unknown id resolves to. */
export const THEME_PRESETS: readonly ThemePreset[] = Object.freeze(ROWS.map(preset));

export const DEFAULT_DARK_THEME_ID = 'tessel-night';
export const DEFAULT_LIGHT_THEME_ID = 'tessel-paper';
/** The theme id that follows the system colour scheme. */
export const AUTO_THEME_ID = 'auto';

/** The presets the shell and body pickers offer, with their short labels. */
export const THEME_PICKER: readonly { id: string; label: string }[] = Object.freeze([
  { id: 'black-grey', label: 'Black' },
  { id: 'tessel-night', label: 'Night' },
  { id: 'ink-copper', label: 'Ink' },
  { id: 'obsidian-iris', label: 'Obsidian' },
  { id: 'tessel-paper', label: 'Paper' },
  { id: 'parchment-sienna', label: 'Parchment' },
]);

/** The presets offered by name in the quick preset list. */
export const QUICK_PRESET_IDS: readonly string[] = Object.freeze([
  'tessel-night',
  'ink-copper',
  'obsidian-iris',
  'parchment-sienna',
]);

export const ACCENT_PRESETS: readonly AccentPreset[] = Object.freeze([
  { id: 'blue', name: 'Tessel blue', dark: '#3FA3DE', light: '#0C6AA5' },
  { id: 'copper', name: 'Copper', dark: '#C46A3D', light: '#9D5530' },
  { id: 'iris', name: 'Iris', dark: '#A78BFA', light: '#6D4BC3' },
  { id: 'amber', name: 'Amber', dark: '#E0A458', light: '#87570E' },
  { id: 'sienna', name: 'Sienna', dark: '#D47A4A', light: '#A5552B' },
  { id: 'grey', name: 'Grey', dark: '#C7CBD2', light: '#535A65' },
  { id: 'teal', name: 'Teal', dark: '#5EC8C8', light: '#217A7A' },
  { id: 'sage', name: 'Sage', dark: '#9DB4A0', light: '#4F6B5B' },
]);

export const FONT_CHOICES: readonly FontChoice[] = Object.freeze([
  { id: 'sentient', name: 'Sentient', stack: "'Sentient', Georgia, serif", kind: 'serif' },
  { id: 'source-serif', name: 'Source Serif 4', stack: "'Source Serif 4', Georgia, serif", kind: 'serif' },
  { id: 'newsreader', name: 'Newsreader', stack: "'Newsreader', Georgia, serif", kind: 'serif' },
  { id: 'switzer', name: 'Switzer', stack: "'Switzer', system-ui, sans-serif", kind: 'sans' },
  { id: 'inter', name: 'Inter', stack: "'Inter', system-ui, sans-serif", kind: 'sans' },
  { id: 'geist', name: 'Geist', stack: "'Geist', system-ui, sans-serif", kind: 'sans' },
  {
    id: 'spline-sans-mono',
    name: 'Spline Sans Mono',
    stack: "'Spline Sans Mono', ui-monospace, monospace",
    kind: 'mono',
  },
  { id: 'jetbrains', name: 'JetBrains Mono', stack: "'JetBrains Mono', ui-monospace, monospace", kind: 'mono' },
]);

/** The reading face of documents, whatever the interface font. */
export const DOC_FONT_STACK = '"Sentient", Georgia, serif';

export interface ReadingSize {
  id: 's' | 'm' | 'l' | 'xl';
  label: string;
  px: number;
}

export const READING_SIZES: readonly ReadingSize[] = Object.freeze([
  { id: 's', label: 'S', px: 14 },
  { id: 'm', label: 'M', px: 16 },
  { id: 'l', label: 'L', px: 18 },
  { id: 'xl', label: 'XL', px: 20 },
]);

export const SOURCE_SIZES: readonly { label: string; px: number }[] = Object.freeze([
  { label: 'small', px: 11 },
  { label: 'normal', px: 12 },
  { label: 'large', px: 14 },
  { label: 'x-large', px: 16 },
]);

export const LINE_HEIGHT_RANGE = Object.freeze({ min: 1.3, max: 2.1, step: 0.05 });

/** The preset with this id, if there is one. */
export function findThemePreset(id: string | null | undefined): ThemePreset | undefined {
  return THEME_PRESETS.find((p) => p.id === id);
}

/** The preset with this id; an unknown id falls back to the first preset. */
export function themePreset(id: string | null | undefined): ThemePreset {
  return findThemePreset(id) ?? THEME_PRESETS[0]!;
}

export function findAccentPreset(id: string | null | undefined): AccentPreset | undefined {
  return ACCENT_PRESETS.find((a) => a.id === id);
}

/** An accent's colour for a body of the given mode. */
export function accentColour(accent: AccentPreset, mode: ThemeMode): string {
  return mode === 'dark' ? accent.dark : accent.light;
}

export function findFontChoice(id: string | null | undefined): FontChoice | undefined {
  return FONT_CHOICES.find((f) => f.id === id);
}
