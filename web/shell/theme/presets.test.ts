import { expect, it } from 'vitest';
import {
  ACCENT_PRESETS,
  FONT_CHOICES,
  QUICK_PRESET_IDS,
  THEME_PICKER,
  THEME_PRESETS,
  findThemePreset,
  themePreset,
} from './presets';

const COLOUR = /^(#[0-9A-F]{6}|rgba\(\d+, \d+, \d+, 0\.\d+\))$/;

it('gives every preset its nineteen colours, each a usable colour', () => {
  expect(THEME_PRESETS.map((p) => p.id)).toHaveLength(new Set(THEME_PRESETS.map((p) => p.id)).size);
  for (const preset of THEME_PRESETS) {
    const { id, name, mode, ...colours } = preset;
    expect([id, Object.keys(colours).length]).toEqual([id, 19]);
    expect([id, Object.values(colours).filter((c) => !COLOUR.test(c))]).toEqual([id, []]);
    expect(name).not.toBe('');
    expect(['dark', 'light']).toContain(mode);
  }
  for (const accent of ACCENT_PRESETS) expect([accent.dark, accent.light].every((c) => COLOUR.test(c))).toBe(true);
});

it('offers only existing presets in the pickers', () => {
  for (const id of [...THEME_PICKER.map((p) => p.id), ...QUICK_PRESET_IDS]) expect(findThemePreset(id)?.id).toBe(id);
  expect(new Set(FONT_CHOICES.map((f) => f.id)).size).toBe(FONT_CHOICES.length);
});

it('resolves an unknown id to the first preset', () => {
  expect([themePreset('gone').id, themePreset(null).id, findThemePreset('gone')]).toEqual([
    'tessel-night',
    'tessel-night',
    undefined,
  ]);
});
