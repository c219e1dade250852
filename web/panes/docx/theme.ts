// The Word editor's colours follow the app's theme: the library styles itself
// through CSS custom properties on its root class, some as HSL triples
// ("210 40% 96.1%") and some as colours. This module turns the app's body
// tokens and accent into both.
import { lighten, type ThemeColours, type ThemeMode } from '../../shell/services';

/** The body tokens the editor is styled from, and the theme's mode. */
export type ThemeTokens = Pick<ThemeColours, 'ink' | 'panel' | 'panel2' | 'paper' | 'muted' | 'muted2' | 'line' | 'primary' | 'primaryHi'> & {
  mode: ThemeMode;
};

const HEX6 = /^#?([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i;

const round1 = (value: number) => String(Math.round(value * 10) / 10);

/** A six-digit hex colour as the HSL triple the library's variables hold; anything else is black. */
export function hexToHsl(colour: string): string {
  const match = HEX6.exec(colour.trim());
  if (!match) return '0 0% 0%';
  const [r, g, b] = match.slice(1, 4).map((part) => parseInt(part, 16) / 255) as [number, number, number];
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const lightness = (max + min) / 2;
  const delta = max - min;
  let hue = 0;
  let saturation = 0;
  if (delta > 0) {
    saturation = delta / (1 - Math.abs(2 * lightness - 1));
    if (max === r) hue = ((g - b) / delta) % 6;
    else if (max === g) hue = (b - r) / delta + 2;
    else hue = (r - g) / delta + 4;
    hue *= 60;
    if (hue < 0) hue += 360;
  }
  return `${round1(hue)} ${round1(saturation * 100)}% ${round1(lightness * 100)}%`;
}

/** The destructive colour of each mode. */
export const DESTRUCTIVE = { dark: '#F0686C', light: '#D5484D' } as const;

/** How far hover and border variants move from their base: towards the light in dark mode, the dark in light mode. */
const VARIANT = 0.06;

/** The library's custom properties for the tokens, name → value. */
export function themeVariables(tokens: ThemeTokens): Record<string, string> {
  const dark = tokens.mode === 'dark';
  const away = (colour: string, steps = 1) => lighten(colour, (dark ? VARIANT : -VARIANT) * steps);
  const hsl: [string, string][] = [
    ['--background', tokens.ink],
    ['--foreground', tokens.paper],
    ['--card', tokens.panel],
    ['--card-foreground', tokens.paper],
    ['--popover', tokens.panel],
    ['--popover-foreground', tokens.paper],
    ['--border', tokens.line],
    ['--input', tokens.line],
    ['--muted', tokens.panel2],
    ['--muted-foreground', tokens.muted],
    ['--secondary', tokens.panel2],
    ['--secondary-foreground', tokens.paper],
    ['--accent', tokens.panel2],
    ['--accent-foreground', tokens.paper],
    ['--primary', tokens.primary],
    ['--primary-foreground', tokens.ink],
    ['--ring', tokens.primary],
    ['--destructive', DESTRUCTIVE[tokens.mode]],
  ];
  const colours: [string, string][] = [
    // Behind the pages; the pages themselves stay paper-white, as the document was written.
    ['--doc-bg', tokens.ink],
    ['--doc-page-bg', '#ffffff'],
    ['--doc-bg-subtle', tokens.panel2],
    ['--doc-bg-hover', away(tokens.panel2)],
    ['--doc-bg-input', tokens.panel],
    ['--doc-surface', tokens.panel],
    ['--doc-card', tokens.panel],
    ['--doc-border', tokens.line],
    ['--doc-border-light', away(tokens.line, -1)],
    ['--doc-border-dark', away(tokens.line)],
    ['--doc-border-input', away(tokens.line)],
    ['--doc-text', tokens.paper],
    ['--doc-text-muted', tokens.muted],
    ['--doc-text-subtle', tokens.muted2],
    ['--doc-primary', tokens.primary],
    ['--doc-primary-hover', tokens.primaryHi],
    ['--doc-primary-light', `color-mix(in srgb, ${tokens.primary} 18%, transparent)`],
    ['--doc-link', tokens.primary],
  ];
  const out: Record<string, string> = {};
  for (const [name, value] of hsl) out[name] = hexToHsl(value);
  for (const [name, value] of colours) out[name] = value;
  return out;
}

/** The style sheet that puts the variables on the library's root class, winning over its own light and dark sets. */
export function themeCss(tokens: ThemeTokens): string {
  const body = Object.entries(themeVariables(tokens))
    .map(([name, value]) => `${name}:${value};`)
    .join('');
  return `.ep-root,.ep-root.dark,.ep-root.dark .ep-root{${body}}`;
}
