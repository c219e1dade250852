// The settings record: its fields and defaults, how a stored copy is read back
// (with the migrations of older records), and how a change is merged in.
import type { ThemeSettings } from '../theme/engine';

export type { Contrast } from '../theme/engine';

/** All user preferences of the app, stored as one JSON text. */
export interface Settings extends ThemeSettings {
  wordWrap: boolean;
  spellcheck: boolean;
  /** The source editor re-indents Markdown and HTML source when saving. */
  formatOnSave: boolean;
  autoSave: boolean;
  restoreSession: boolean;
  diagnostics: boolean;
  autoCheckUpdates: boolean;
  /** Marks a record already moved off the old brand theme and serif interface font. */
  brandDefaultMigrated: boolean;
  /** Marks a record already moved from the serif to the monospace interface font. */
  appFontDefaultMigrated: boolean;
}

export type SettingsPatch = Partial<Settings>;

export const DEFAULT_SETTINGS: Readonly<Settings> = Object.freeze({
  themeId: 'tessel-paper',
  shellThemeId: null,
  bodyThemeId: null,
  primaryAccentId: null,
  secondaryAccentId: null,
  customPrimary: null,
  customSecondary: null,
  fontFamily: 'spline-sans-mono',
  fontSizePx: 16,
  sourceFontSizePx: 12,
  lineHeight: 1.7,
  contrast: 'normal',
  wordWrap: true,
  spellcheck: true,
  formatOnSave: false,
  autoSave: false,
  restoreSession: true,
  diagnostics: true,
  autoCheckUpdates: false,
  brandDefaultMigrated: true,
  appFontDefaultMigrated: true,
});

/** The key of the record, in local storage and in the backend's settings store. */
export const SETTINGS_KEY = 'tl.settings.v1';

/** Fields that a preset choice resets, so a preset always shows as designed. */
const COMBINATION_FIELDS = [
  'shellThemeId',
  'bodyThemeId',
  'primaryAccentId',
  'secondaryAccentId',
  'customPrimary',
  'customSecondary',
] as const satisfies readonly (keyof Settings)[];

const NULLABLE_FIELDS: ReadonlySet<string> = new Set(COMBINATION_FIELDS);

function isSet(value: unknown): boolean {
  return typeof value === 'string' && value !== '';
}

// A stored field of the wrong type (hand-edited storage, an older bug) would
// otherwise reach the theme engine or an input as garbage; it takes its
// default instead. Fields this version does not know are kept, so a record
// written by a newer version survives a round trip through this one.
function fits(key: keyof Settings, value: unknown): boolean {
  if (NULLABLE_FIELDS.has(key)) return value === null || typeof value === 'string';
  if (key === 'contrast') return value === 'normal' || value === 'high';
  const expected = typeof DEFAULT_SETTINGS[key];
  if (expected === 'number') return typeof value === 'number' && Number.isFinite(value);
  if (expected === 'string') return typeof value === 'string' && value !== '';
  return typeof value === expected;
}

/**
 * Reads a stored record back, applying the migrations of older records and
 * giving missing fields their defaults. Null when the text is not a JSON object.
 */
export function parseSettings(text: string | null | undefined): Settings | null {
  if (typeof text !== 'string' || text === '') return null;
  let stored: unknown;
  try {
    stored = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof stored !== 'object' || stored === null || Array.isArray(stored)) return null;
  const raw: Record<string, unknown> = { ...(stored as Record<string, unknown>) };

  // The old dark brand default gives way to the light one, unless the user
  // built a custom colour combination on top of it.
  if (
    raw.themeId === 'ink-copper' &&
    raw.brandDefaultMigrated !== true &&
    !isSet(raw.customPrimary) &&
    !isSet(raw.customSecondary)
  ) {
    raw.themeId = 'tessel-paper';
    raw.brandDefaultMigrated = true;
  }
  // Source Serif is no longer offered as an interface font; this also runs on
  // every load so such a record always reads back as Sentient.
  if (raw.brandDefaultMigrated !== true || !isSet(raw.fontFamily) || raw.fontFamily === 'source-serif') {
    raw.fontFamily = 'sentient';
    raw.brandDefaultMigrated = true;
  }
  if (raw.appFontDefaultMigrated !== true && raw.fontFamily === 'sentient') {
    raw.fontFamily = 'spline-sans-mono';
    raw.appFontDefaultMigrated = true;
  }

  const record: Record<string, unknown> = { ...DEFAULT_SETTINGS };
  for (const [key, value] of Object.entries(raw)) {
    if (key in DEFAULT_SETTINGS && !fits(key as keyof Settings, value)) continue;
    record[key] = value;
  }
  return record as unknown as Settings;
}

/** The record as stored. */
export function serializeSettings(settings: Settings): string {
  return JSON.stringify(settings);
}

/**
 * Merges a change into the record. A change that picks a theme preset first
 * drops any custom shell, body, accent or colour, so the preset shows whole;
 * the same change may then set a combination of its own.
 */
export function applyPatch(settings: Settings, patch: SettingsPatch): Settings {
  const base: Settings = { ...settings };
  if (patch.themeId !== undefined) {
    for (const field of COMBINATION_FIELDS) base[field] = null;
  }
  const next: Record<string, unknown> = { ...base };
  for (const [key, value] of Object.entries(patch)) {
    if (value !== undefined) next[key] = value;
  }
  return next as unknown as Settings;
}
