// What the toolbar offers: font families (each with the faces that stand in
// for it where it is not installed), text colours and highlights.

export interface FontChoice {
  name: string;
  /** CSS font-family list: the family, then metric-compatible or similar faces. */
  stack: string;
}

export const FONT_FAMILIES: readonly FontChoice[] = [
  { name: 'Calibri', stack: "Calibri, Carlito, 'Segoe UI', sans-serif" },
  { name: 'Cambria', stack: 'Cambria, Caladea, Georgia, serif' },
  { name: 'Arial', stack: "Arial, 'Liberation Sans', Helvetica, sans-serif" },
  { name: 'Helvetica', stack: "Helvetica, 'Liberation Sans', Arial, sans-serif" },
  { name: 'Times New Roman', stack: "'Times New Roman', 'Liberation Serif', Times, serif" },
  { name: 'Georgia', stack: 'Georgia, Gelasio, serif' },
  { name: 'Garamond', stack: "Garamond, 'EB Garamond', 'Times New Roman', serif" },
  { name: 'Verdana', stack: "Verdana, 'DejaVu Sans', sans-serif" },
  { name: 'Tahoma', stack: "Tahoma, 'DejaVu Sans', sans-serif" },
  { name: 'Trebuchet MS', stack: "'Trebuchet MS', 'Fira Sans', sans-serif" },
  { name: 'Courier New', stack: "'Courier New', 'Liberation Mono', Courier, monospace" },
  { name: 'Consolas', stack: "Consolas, Inconsolata, 'Liberation Mono', monospace" },
];

export interface NamedColour {
  name: string;
  /** Six hex digits, no "#", as Word writes colours. */
  hex: string;
}

export const TEXT_COLOURS: readonly NamedColour[] = [
  { name: 'Black', hex: '000000' },
  { name: 'Dk Gray', hex: '434343' },
  { name: 'Gray', hex: '666666' },
  { name: 'Lt Gray', hex: '999999' },
  { name: 'White', hex: 'FFFFFF' },
  { name: 'Red', hex: 'E5484D' },
  { name: 'Orange', hex: 'E8833A' },
  { name: 'Yellow', hex: 'E5A300' },
  { name: 'Green', hex: '2E9C68' },
  { name: 'Teal', hex: '1F9C9C' },
  { name: 'Blue', hex: '2F6FEB' },
  { name: 'Indigo', hex: '5B53D6' },
  { name: 'Purple', hex: '8B5CF6' },
  { name: 'Magenta', hex: 'C2398A' },
  { name: 'Copper', hex: 'C46A3D' },
  { name: 'Sienna', hex: 'A5552B' },
];

export const HIGHLIGHTS: readonly NamedColour[] = [
  { name: 'Yellow', hex: 'FFFF00' },
  { name: 'Green', hex: '00FF00' },
  { name: 'Cyan', hex: '00FFFF' },
  { name: 'Magenta', hex: 'FF00FF' },
  { name: 'Blue', hex: '00B0F0' },
  { name: 'Red', hex: 'FF0000' },
  { name: 'Gray', hex: 'BFBFBF' },
  { name: 'Lime', hex: 'C4F000' },
];

/**
 * Faces declared under the Office family names, resolving to the family when
 * it is installed and to its metric-compatible open counterpart otherwise, so
 * that documents set in them keep their line breaks. Local faces only:
 * nothing is fetched.
 */
const STAND_INS: readonly [family: string, standIn: string][] = [
  ['Calibri', 'Carlito'],
  ['Cambria', 'Caladea'],
];

const FACES = [
  { suffix: '', weight: 400, style: 'normal' },
  { suffix: ' Bold', weight: 700, style: 'normal' },
  { suffix: ' Italic', weight: 400, style: 'italic' },
  { suffix: ' Bold Italic', weight: 700, style: 'italic' },
] as const;

/** A face's local names: its full name and its PostScript name. */
function localNames(name: string, suffix: string): string[] {
  return suffix === '' ? [name, `${name}-Regular`] : [`${name}${suffix}`, `${name}-${suffix.replace(/ /g, '')}`];
}

export function standInFaces(): string {
  return STAND_INS.flatMap(([family, standIn]) =>
    FACES.map(({ suffix, weight, style }) => {
      const src = [family, standIn].flatMap((name) => localNames(name, suffix)).map((name) => `local('${name}')`);
      return `@font-face{font-family:'${family}';font-weight:${weight};font-style:${style};src:${src.join(',')};}`;
    }),
  ).join('\n');
}
