import { act, createElement } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  applyTheme,
  fontStack,
  lighten,
  resolveAccents,
  resolveBodyTheme,
  resolveShellTheme,
  resolveTheme,
  rgbTriplet,
  useThemeEngine,
  type ThemeSettings,
} from './engine';
import { DEFAULT_SETTINGS } from '../settings/record';

const DEFAULTS: ThemeSettings = DEFAULT_SETTINGS;

const settings = (patch: Partial<ThemeSettings>): ThemeSettings => ({ ...DEFAULTS, ...patch });

// A controllable `(prefers-color-scheme: dark)`; jsdom has no matchMedia.
function fakeScheme(dark: boolean) {
  const listeners = new Set<(event: MediaQueryListEvent) => void>();
  const query = {
    matches: dark,
    addEventListener: vi.fn((_: string, fn: (event: MediaQueryListEvent) => void) => listeners.add(fn)),
    removeEventListener: vi.fn((_: string, fn: (event: MediaQueryListEvent) => void) => listeners.delete(fn)),
  };
  vi.stubGlobal(
    'matchMedia',
    vi.fn(() => query),
  );
  return {
    listeners,
    set(next: boolean) {
      query.matches = next;
      for (const fn of [...listeners]) fn({ matches: next } as MediaQueryListEvent);
    },
  };
}

function freshRoot(): HTMLElement {
  return document.createElement('div');
}

afterEach(() => {
  vi.unstubAllGlobals();
  localStorage.clear();
});

describe('resolving the theme', () => {
  it.each([
    ['a preset', settings({ themeId: 'ink-copper' }), false, 'ink-copper', 'ink-copper'],
    ['auto in a light system', settings({ themeId: 'auto' }), false, 'tessel-paper', 'tessel-paper'],
    ['auto in a dark system', settings({ themeId: 'auto' }), true, 'tessel-night', 'tessel-night'],
    ['an unknown stored id', settings({ themeId: 'solarized' }), true, 'tessel-night', 'tessel-night'],
    ['an unknown body id', settings({ bodyThemeId: 'gone' }), false, 'tessel-night', 'tessel-paper'],
    [
      'a separate body and shell',
      settings({ themeId: 'tessel-night', bodyThemeId: 'parchment-sienna', shellThemeId: 'black-grey' }),
      false,
      'parchment-sienna',
      'black-grey',
    ],
    ['an explicit body under auto', settings({ themeId: 'auto', bodyThemeId: 'ink-copper' }), false, 'ink-copper', 'tessel-paper'],
  ])('%s', (_, s, systemDark, body, shell) => {
    expect([resolveBodyTheme(s, systemDark).id, resolveShellTheme(s, systemDark).id]).toEqual([body, shell]);
  });

  it.each([
    ['the body preset', settings({ themeId: 'obsidian-iris' }), ['#A78BFA', '#C0ACFC', '#67D0D0']],
    // An accent takes its colour for the body's mode, and gets a derived hover shade.
    ['accents on a light body', settings({ primaryAccentId: 'iris', secondaryAccentId: 'sage' }), ['#6D4BC3', '#5432aa', '#4F6B5B']],
    ['accents on a dark body', settings({ themeId: 'tessel-night', primaryAccentId: 'amber' }), ['#E0A458', '#fabe72', '#3FA3DE']],
    ['a custom colour on a light body', settings({ customPrimary: '#336699' }), ['#336699', '#1a4d80', '#0C6AA5']],
    ['a custom colour on a dark body', settings({ themeId: 'black-grey', customPrimary: '#336699' }), ['#336699', '#4d80b3', '#8A9099']],
    ['an accent id before a custom colour', settings({ primaryAccentId: 'teal', customPrimary: '#336699' }), ['#217A7A', '#086161', '#0C6AA5']],
    ['a custom secondary', settings({ customSecondary: 'rgb(1, 2, 3)' }), ['#0C6AA5', '#095785', 'rgb(1, 2, 3)']],
    ['an unknown accent id (still counts as chosen)', settings({ primaryAccentId: 'neon' }), ['#0C6AA5', '#00518c', '#0C6AA5']],
    ['a custom colour that is not hex', settings({ customPrimary: 'tomato' }), ['tomato', 'tomato', '#0C6AA5']],
  ])('accents: %s', (_, s, [primary, primaryHi, secondary]) => {
    expect(resolveAccents(s, false)).toEqual({ primary, primaryHi, secondary });
  });

  it('maps body, shell, accents, type and contrast onto the properties', () => {
    const props = resolveTheme(
      settings({
        themeId: 'tessel-night',
        bodyThemeId: 'parchment-sienna',
        shellThemeId: 'black-grey',
        customPrimary: 'tomato',
        fontFamily: 'Georgia',
        fontSizePx: 18,
        sourceFontSizePx: 14,
        lineHeight: 1.85,
      }),
      true,
    );
    expect(props).toMatchObject({
      '--ink': '#F3EDE1',
      '--ink-rgb': '243 237 225',
      '--reader-surface': '#F3EDE1',
      '--reader-text': '#2A2017',
      '--reader-line': '#DDD3C0',
      '--line': '#DDD3C0',
      '--panel-2': '#ECE4D5',
      '--muted-2-rgb': '111 101 85',
      '--copper': 'tomato',
      '--copper-rgb': '0 0 0',
      '--accent-2': '#4F6B5B',
      '--danger-hi': '#D4503A',
      '--chrome': '#030405',
      '--chrome-paper-rgb': '245 246 247',
      '--chrome-line': '#1B1E24',
      '--chrome-hover': '#181B21',
      '--doc-fg': 'color-mix(in srgb, #2A2017 90%, transparent)',
      '--doc-fg-rgb': '42 32 23',
      '--app-font': '"Georgia", system-ui, sans-serif',
      '--doc-font': '"Sentient", Georgia, serif',
      '--doc-size': '18px',
      '--source-size': '14px',
      '--doc-leading': '1.85',
    });
    for (const name of ['--line', '--reader-line', '--chrome-line']) expect(props).not.toHaveProperty(`${name}-rgb`);
    expect(resolveTheme(settings({ contrast: 'high' }), false)['--doc-fg']).toBe('#211C18');
  });

  it('gives a translucent chrome line no rgb companion but every other colour one', () => {
    const props = resolveTheme(DEFAULTS, false);
    expect(props['--chrome-line']).toBe('rgba(247, 243, 236, 0.16)');
    const colours = Object.keys(props).filter((name) => !name.endsWith('-rgb') && /^(#|rgba?\(|color-mix)/.test(props[name]!));
    const missing = colours.filter((name) => !(`${name}-rgb` in props));
    expect(missing.sort()).toEqual(['--chrome-line', '--line', '--reader-line']);
  });
});

describe('colour and font helpers', () => {
  it.each([
    ['#336699', -0.1, '#1a4d80'],
    ['#336699', 0.1, '#4d80b3'],
    ['336699', 0.1, '#4d80b3'],
    ['#FFFFFF', 0.2, '#ffffff'],
    ['#0a0a0a', -0.5, '#000000'],
    ['#808080', 0, '#808080'],
    ['#abc', 0.1, '#abc'],
    ['rgb(1, 2, 3)', 0.1, 'rgb(1, 2, 3)'],
    ['#12345g', 0.1, '#12345g'],
    ['', 0.1, ''],
  ])('lighten(%s, %s) = %s', (hex, amount, expected) => {
    expect(lighten(hex, amount)).toBe(expected);
  });

  it.each([
    ['#F7F3EC', '247 243 236'],
    ['f7f3ec', '247 243 236'],
    ['rgb(12, 106, 165)', '12 106 165'],
    ['rgba(247, 243, 236, 0.16)', '247 243 236'],
    ['rgb(12 106 165 / 50%)', '12 106 165'],
    ['#fff', '0 0 0'],
    ['tomato', '0 0 0'],
    ['color-mix(in srgb, #211C18 90%, transparent)', '0 0 0'],
  ])('rgbTriplet(%s) = %s', (colour, expected) => {
    expect(rgbTriplet(colour)).toBe(expected);
  });

  it.each([
    ['inter', "'Inter', system-ui, sans-serif"],
    ['jetbrains', "'JetBrains Mono', ui-monospace, monospace"],
    ['sentient', "'Sentient', Georgia, serif"],
    ['Georgia', '"Georgia", system-ui, sans-serif'],
    ['Cascadia Code', '"Cascadia Code", system-ui, sans-serif'],
    // A typed name cannot close the quotes and inject more declarations.
    ['Evil"; color: red', '"Evil\\"; color: red", system-ui, sans-serif'],
  ])('fontStack(%s)', (id, expected) => {
    expect(fontStack(id)).toBe(expected);
  });
});

describe('applyTheme', () => {
  it('writes only the properties that changed since the last call', () => {
    const root = freshRoot();
    applyTheme(DEFAULTS, false, root);
    expect(root.style.getPropertyValue('--ink')).toBe('#F7F3EC');
    const set = vi.spyOn(root.style, 'setProperty');

    applyTheme(settings({ fontSizePx: 18 }), false, root);
    expect(set.mock.calls).toEqual([['--doc-size', '18px']]);

    set.mockClear();
    applyTheme(settings({ fontSizePx: 18, primaryAccentId: 'copper' }), false, root);
    expect(Object.fromEntries(set.mock.calls)).toEqual({
      '--copper': '#9D5530',
      '--copper-rgb': '157 85 48',
      '--copper-hi': '#843c17',
      '--copper-hi-rgb': '132 60 23',
    });

    set.mockClear();
    applyTheme(settings({ fontSizePx: 18, primaryAccentId: 'copper' }), false, root);
    expect(set).not.toHaveBeenCalled();
  });

  it('sets data-theme from the body and records its ink for the next start', () => {
    const root = freshRoot();
    const mode = applyTheme(settings({ themeId: 'tessel-night', bodyThemeId: 'parchment-sienna' }), false, root);
    expect([mode, root.dataset.theme, localStorage.getItem('tl.lastInk')]).toEqual(['light', 'light', '#F3EDE1']);
    applyTheme(settings({ themeId: 'auto' }), true, root);
    expect([root.dataset.theme, localStorage.getItem('tl.lastInk')]).toEqual(['dark', '#111722']);
  });

  it('still applies the theme when storage refuses the write', () => {
    const root = freshRoot();
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    expect(() => applyTheme(settings({ themeId: 'black-grey' }), false, root)).not.toThrow();
    expect([root.dataset.theme, root.style.getPropertyValue('--ink')]).toEqual(['dark', '#08090B']);
  });
});

describe('useThemeEngine', () => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  let container: HTMLElement;
  let root: ReturnType<typeof createRoot>;

  function Probe({ value }: { value: ThemeSettings }) {
    useThemeEngine(value);
    return null;
  }

  beforeEach(() => {
    container = document.createElement('div');
    root = createRoot(container);
  });

  afterEach(() => {
    act(() => root.unmount());
    document.documentElement.removeAttribute('style');
    document.documentElement.dataset.theme = 'light';
  });

  const render = (value: ThemeSettings) => act(() => root.render(createElement(Probe, { value })));
  const ink = () => document.documentElement.style.getPropertyValue('--ink');

  it('follows the system scheme while the theme is auto, and stops when a preset is chosen', () => {
    const scheme = fakeScheme(false);
    render(settings({ themeId: 'auto' }));
    expect(ink()).toBe('#F7F3EC');

    act(() => scheme.set(true));
    expect([ink(), document.documentElement.dataset.theme]).toEqual(['#111722', 'dark']);
    act(() => scheme.set(false));
    expect(ink()).toBe('#F7F3EC');

    render(settings({ themeId: 'ink-copper' }));
    expect(ink()).toBe('#1B1814');
    expect(scheme.listeners.size).toBe(0);
    act(() => scheme.set(true));
    expect(ink()).toBe('#1B1814');
  });

  it('re-applies the latest settings, not the ones from when auto began', () => {
    const scheme = fakeScheme(false);
    render(settings({ themeId: 'auto' }));
    render(settings({ themeId: 'auto', fontSizePx: 20, primaryAccentId: 'teal' }));
    act(() => scheme.set(true));
    const style = document.documentElement.style;
    expect([style.getPropertyValue('--doc-size'), style.getPropertyValue('--copper')]).toEqual(['20px', '#5EC8C8']);
    expect(scheme.listeners.size).toBe(1);
  });
});
