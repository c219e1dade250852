// Turns the appearance fields of the settings record into the CSS custom
// properties on the document element. Everything in the UI colours and sizes
// itself through these properties, so a theme change repaints without any
// component re-rendering.
import { useLayoutEffect, useRef } from 'react';
import {
  accentColour,
  AUTO_THEME_ID,
  DEFAULT_DARK_THEME_ID,
  DEFAULT_LIGHT_THEME_ID,
  DOC_FONT_STACK,
  findAccentPreset,
  findFontChoice,
  themePreset,
  type ThemeMode,
  type ThemePreset,
} from './presets';

export type Contrast = 'normal' | 'high';

/** The fields of the settings record that the theme reads. */
export interface ThemeSettings {
  /** A theme preset id, or "auto" to follow the system's colour scheme. */
  themeId: string;
  /** Preset drawing the sidebar and app chrome; null follows `themeId`. */
  shellThemeId: string | null;
  /** Preset drawing the workspace and documents; null follows `themeId`. */
  bodyThemeId: string | null;
  primaryAccentId: string | null;
  secondaryAccentId: string | null;
  /** A free colour for the interface accent; honoured when present, no control sets it. */
  customPrimary: string | null;
  customSecondary: string | null;
  /** A font choice id or the family name of any installed font. */
  fontFamily: string;
  fontSizePx: number;
  sourceFontSizePx: number;
  lineHeight: number;
  contrast: Contrast;
}

/** Custom property name → value, as written on the document element. */
export type ThemeProperties = Record<string, string>;

export interface ResolvedAccents {
  primary: string;
  /** Hover shade of the primary accent. */
  primaryHi: string;
  secondary: string;
}

/** Local-storage key of the last body ink, read by the boot script before first paint. */
export const LAST_INK_KEY = 'tl.lastInk';

const DARK_QUERY = '(prefers-color-scheme: dark)';
const HEX6 = /^#?([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i;
const RGB_FUNCTION = /^rgba?\(\s*(\d+(?:\.\d+)?)\s*[,\s]\s*(\d+(?:\.\d+)?)\s*[,\s]\s*(\d+(?:\.\d+)?)\s*[,/)\s]/i;

// Hairline colours are often translucent already; they get no -rgb companion.
const NO_RGB = new Set(['--reader-line', '--line', '--chrome-line']);

function darkSchemeQuery(): MediaQueryList | null {
  if (typeof window === 'undefined' || typeof window.matchMedia !== 'function') return null;
  return window.matchMedia(DARK_QUERY);
}

/** Whether the system currently prefers a dark colour scheme (false where unknown). */
export function prefersDarkScheme(): boolean {
  return darkSchemeQuery()?.matches ?? false;
}

function resolvePreset(explicit: string | null, themeId: string, systemDark: boolean): ThemePreset {
  if (explicit) return themePreset(explicit);
  if (themeId === AUTO_THEME_ID) return themePreset(systemDark ? DEFAULT_DARK_THEME_ID : DEFAULT_LIGHT_THEME_ID);
  return themePreset(themeId);
}

/** The preset drawing the workspace and documents. */
export function resolveBodyTheme(settings: ThemeSettings, systemDark = prefersDarkScheme()): ThemePreset {
  return resolvePreset(settings.bodyThemeId, settings.themeId, systemDark);
}

/** The preset drawing the frame: sidebar, title bar, status bar. */
export function resolveShellTheme(settings: ThemeSettings, systemDark = prefersDarkScheme()): ThemePreset {
  return resolvePreset(settings.shellThemeId, settings.themeId, systemDark);
}

/** The interface and code accents for the resolved body. */
export function resolveAccents(settings: ThemeSettings, systemDark = prefersDarkScheme()): ResolvedAccents {
  const body = resolveBodyTheme(settings, systemDark);
  const pick = (accentId: string | null, custom: string | null, fallback: string): string => {
    const accent = findAccentPreset(accentId);
    if (accent) return accentColour(accent, body.mode);
    return custom || fallback;
  };
  const primary = pick(settings.primaryAccentId, settings.customPrimary, body.primary);
  const secondary = pick(settings.secondaryAccentId, settings.customSecondary, body.secondary);
  // A chosen accent has no designed hover shade: derive one that moves away from the surface.
  const chosen = Boolean(settings.primaryAccentId || settings.customPrimary);
  const primaryHi = chosen ? lighten(primary, body.mode === 'dark' ? 0.1 : -0.1) : body.primaryHi;
  return { primary, primaryHi, secondary };
}

/**
 * Shifts each channel of a six-digit hex colour by `amount × 255` (negative
 * darkens), clamped; returns lower-case `#rrggbb`. Anything else comes back unchanged.
 */
export function lighten(hex: string, amount: number): string {
  const match = HEX6.exec(hex.trim());
  if (!match) return hex;
  // Rounded first to drop floating-point noise, so x.5 always rounds up.
  const shift = Math.round(amount * 255 * 1e6) / 1e6;
  return (
    '#' +
    match
      .slice(1, 4)
      .map((part) => {
        const channel = Math.min(255, Math.max(0, Math.round(parseInt(part, 16) + shift)));
        return channel.toString(16).padStart(2, '0');
      })
      .join('')
  );
}

/** A hex or `rgb()`/`rgba()` colour as "r g b"; anything else as "0 0 0". */
export function rgbTriplet(colour: string): string {
  const text = colour.trim();
  const hex = HEX6.exec(text);
  if (hex) return hex.slice(1, 4).map((part) => parseInt(part, 16)).join(' ');
  const fn = RGB_FUNCTION.exec(text);
  if (fn) return fn.slice(1, 4).map((part) => Math.min(255, Math.round(Number(part)))).join(' ');
  return '0 0 0';
}

/** The CSS stack of a font choice; any other id is taken as an installed family name. */
export function fontStack(id: string): string {
  const choice = findFontChoice(id);
  if (choice) return choice.stack;
  const family = id.replace(/["\\]/g, (c) => `\\${c}`);
  return `"${family}", system-ui, sans-serif`;
}

/** The full property map for the settings; pure. */
export function resolveTheme(settings: ThemeSettings, systemDark: boolean): ThemeProperties {
  const body = resolveBodyTheme(settings, systemDark);
  const shell = resolveShellTheme(settings, systemDark);
  const accents = resolveAccents(settings, systemDark);
  const docFg =
    settings.contrast === 'high' ? body.paper : `color-mix(in srgb, ${body.paper} 90%, transparent)`;

  const colours: [string, string][] = [
    ['--ink', body.ink],
    ['--reader-surface', body.ink],
    ['--reader-text', body.paper],
    ['--reader-line', body.line],
    ['--line', body.line],
    ['--panel', body.panel],
    ['--panel-2', body.panel2],
    ['--paper', body.paper],
    ['--muted', body.muted],
    ['--muted-2', body.muted2],
    ['--copper', accents.primary],
    ['--copper-hi', accents.primaryHi],
    ['--accent-2', accents.secondary],
    ['--danger', body.danger],
    ['--danger-hi', body.dangerHi],
    ['--chrome', shell.chrome],
    ['--chrome-2', shell.chrome2],
    ['--chrome-paper', shell.chromePaper],
    ['--chrome-muted', shell.chromeMuted],
    ['--chrome-muted-2', shell.chromeMuted2],
    ['--chrome-line', shell.chromeLine],
    ['--chrome-hover', shell.chromeHover],
  ];
  const properties: ThemeProperties = {};
  for (const [name, value] of colours) {
    properties[name] = value;
    if (!NO_RGB.has(name)) properties[`${name}-rgb`] = rgbTriplet(value);
  }
  properties['--doc-fg'] = docFg;
  // The translucent variants of the reading text are built on its base colour.
  properties['--doc-fg-rgb'] = rgbTriplet(body.paper);
  properties['--app-font'] = fontStack(settings.fontFamily);
  properties['--doc-font'] = DOC_FONT_STACK;
  properties['--doc-size'] = `${settings.fontSizePx}px`;
  properties['--source-size'] = `${settings.sourceFontSizePx}px`;
  properties['--doc-leading'] = String(settings.lineHeight);
  return properties;
}

// What was written last, per element, so a change touches only what differs.
const written = new WeakMap<HTMLElement, ThemeProperties>();

/**
 * Writes the theme onto `root`: the properties that changed since the last
 * call, `data-theme` (the body's mode) and the body ink for the next start.
 * Returns the body's mode.
 */
export function applyTheme(
  settings: ThemeSettings,
  systemDark: boolean = prefersDarkScheme(),
  root: HTMLElement = document.documentElement,
): ThemeMode {
  const next = resolveTheme(settings, systemDark);
  const last = written.get(root);
  for (const [name, value] of Object.entries(next)) {
    if (last?.[name] !== value) root.style.setProperty(name, value);
  }
  written.set(root, next);
  const mode = resolveBodyTheme(settings, systemDark).mode;
  if (root.dataset.theme !== mode) root.dataset.theme = mode;
  try {
    localStorage.setItem(LAST_INK_KEY, next['--ink']!);
  } catch {
    // Disabled or full storage only costs the next start its dark boot background.
  }
  return mode;
}

/**
 * Calls `onChange` with the new preference whenever the system colour scheme
 * changes; returns the function that stops listening.
 */
export function watchSystemScheme(onChange: (dark: boolean) => void): () => void {
  const query = darkSchemeQuery();
  if (!query) return () => {};
  const listener = (event: MediaQueryListEvent) => onChange(event.matches);
  query.addEventListener('change', listener);
  return () => query.removeEventListener('change', listener);
}

/**
 * Keeps the document's theme in step with the settings: applies it on every
 * change (before paint) and, while the theme is "auto", on every change of the
 * system colour scheme.
 */
export function useThemeEngine(settings: ThemeSettings): void {
  const latest = useRef(settings);
  useLayoutEffect(() => {
    latest.current = settings;
    applyTheme(settings);
  }, [settings]);

  const following = settings.themeId === AUTO_THEME_ID;
  useLayoutEffect(() => {
    if (!following) return;
    return watchSystemScheme((dark) => applyTheme(latest.current, dark));
  }, [following]);
}
