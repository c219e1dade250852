import { describe, expect, it } from 'vitest';
import { applyPatch, DEFAULT_SETTINGS, parseSettings, type Settings } from './record';

const migrated = { brandDefaultMigrated: true, appFontDefaultMigrated: true };

describe('parseSettings', () => {
  it.each([
    ['empty text', ''],
    ['not JSON', '{themeId:'],
    ['JSON null', 'null'],
    ['an array', '[1,2]'],
    ['a number', '42'],
  ])('treats %s as missing', (_name, text) => {
    expect(parseSettings(text)).toBeNull();
  });

  it('moves the old dark brand default and serif interface font to the current defaults', () => {
    const settings = parseSettings(JSON.stringify({ themeId: 'ink-copper' }));
    expect(settings).toMatchObject({
      themeId: 'tessel-paper',
      fontFamily: 'spline-sans-mono',
      brandDefaultMigrated: true,
      appFontDefaultMigrated: true,
    });
  });

  it.each<[string, Record<string, unknown>, Partial<Settings>]>([
    [
      'keeps ink-copper under a custom colour',
      { themeId: 'ink-copper', customPrimary: '#336699', ...migrated, fontFamily: 'inter' },
      { themeId: 'ink-copper', customPrimary: '#336699', fontFamily: 'inter' },
    ],
    [
      'keeps ink-copper once the record was migrated',
      { themeId: 'ink-copper', ...migrated, fontFamily: 'geist' },
      { themeId: 'ink-copper', fontFamily: 'geist' },
    ],
    [
      'reads a stored Source Serif interface font back as Sentient, every time',
      { fontFamily: 'source-serif', ...migrated },
      { fontFamily: 'sentient' },
    ],
    [
      'moves any font of an unmigrated record to the monospace default',
      { fontFamily: 'inter' },
      { fontFamily: 'spline-sans-mono', brandDefaultMigrated: true, appFontDefaultMigrated: true },
    ],
    [
      'keeps Sentient chosen after the monospace move',
      { fontFamily: 'sentient', ...migrated },
      { fontFamily: 'sentient' },
    ],
    [
      'keeps a system font family',
      { fontFamily: 'Georgia', ...migrated },
      { fontFamily: 'Georgia' },
    ],
    [
      'gives a record without restoreSession the default on',
      { themeId: 'tessel-night', ...migrated, fontFamily: 'inter', autoSave: true },
      { themeId: 'tessel-night', restoreSession: true, autoSave: true, diagnostics: true },
    ],
    [
      'keeps stored false values',
      { restoreSession: false, wordWrap: false, diagnostics: false, ...migrated, fontFamily: 'inter' },
      { restoreSession: false, wordWrap: false, diagnostics: false },
    ],
    [
      'gives fields of the wrong type their defaults',
      { fontSizePx: 'big', lineHeight: null, contrast: 'loud', shellThemeId: 7, wordWrap: 'yes', ...migrated, fontFamily: 'inter' },
      { fontSizePx: 16, lineHeight: 1.7, contrast: 'normal', shellThemeId: null, wordWrap: true },
    ],
  ])('%s', (_name, stored, expected) => {
    expect(parseSettings(JSON.stringify(stored))).toMatchObject(expected);
  });

  it('fills every field a stored record lacks and keeps fields it does not know', () => {
    const settings = parseSettings(JSON.stringify({ ...migrated, fontFamily: 'inter', laterField: 3 }));
    expect(settings).toEqual({ ...DEFAULT_SETTINGS, fontFamily: 'inter', laterField: 3 });
  });
});

describe('applyPatch', () => {
  const custom: Settings = {
    ...DEFAULT_SETTINGS,
    shellThemeId: 'black-grey',
    bodyThemeId: 'parchment-sienna',
    primaryAccentId: 'teal',
    secondaryAccentId: 'sage',
    customPrimary: '#123456',
    customSecondary: '#654321',
  };

  it('drops the custom combination when a preset is chosen', () => {
    expect(applyPatch(custom, { themeId: 'tessel-night' })).toEqual({
      ...DEFAULT_SETTINGS,
      themeId: 'tessel-night',
    });
  });

  it('lets the same change set a combination of its own', () => {
    const next = applyPatch(custom, { themeId: 'parchment-sienna', shellThemeId: 'black-grey', primaryAccentId: 'blue' });
    expect(next).toMatchObject({
      themeId: 'parchment-sienna',
      shellThemeId: 'black-grey',
      bodyThemeId: null,
      primaryAccentId: 'blue',
      secondaryAccentId: null,
      customPrimary: null,
      customSecondary: null,
    });
  });

  it('leaves the combination alone for any other change', () => {
    expect(applyPatch(custom, { fontSizePx: 18 })).toEqual({ ...custom, fontSizePx: 18 });
  });
});
