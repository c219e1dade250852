import { describe, expect, it } from 'vitest';
import { hexToHsl, themeCss, themeVariables, type ThemeTokens } from './theme';

describe('colours as HSL triples', () => {
  it.each([
    ['#FFFFFF', '0 0% 100%'],
    ['#000000', '0 0% 0%'],
    ['#FF0000', '0 100% 50%'],
    ['#0C6AA5', '203.1 86.4% 34.7%'],
    ['3fa3de', '202.3 70.7% 55.9%'],
    ['#F7F3EC', '38.2 40.7% 94.7%'],
    ['#abc', '0 0% 0%'],
    ['rgba(1, 2, 3, 0.5)', '0 0% 0%'],
    ['', '0 0% 0%'],
  ])('%s is %s', (colour, triple) => {
    expect(hexToHsl(colour)).toBe(triple);
  });
});

describe('the editor theme', () => {
  const night: ThemeTokens = {
    mode: 'dark',
    ink: '#111722',
    panel: '#1A2030',
    panel2: '#2D3037',
    paper: '#F4EFE7',
    muted: '#A39A91',
    muted2: '#9E9790',
    line: '#2D3037',
    primary: '#3FA3DE',
    primaryHi: '#67B6E5',
  };
  const paper: ThemeTokens = { ...night, mode: 'light', ink: '#F7F3EC', panel: '#FFFDF8', panel2: '#EDE8DF', paper: '#211C18', line: '#E2DAD1', primary: '#0C6AA5', primaryHi: '#095785' };

  it.each([
    ['dark', night, '358.2 81.9% 67.5%', '#3c3f46'],
    ['light', paper, '357.9 62.7% 55.9%', '#ded9d0'],
  ] as const)('%s mode: destructive colour and the hover variant moving away from the surface', (_mode, tokens, destructive, hover) => {
    const vars = themeVariables(tokens);
    expect(vars['--destructive']).toBe(destructive);
    expect(vars['--doc-bg-hover']).toBe(hover);
  });

  it('takes the accent for primary and ring, the body for the rest', () => {
    const vars = themeVariables(night);
    expect(vars['--primary']).toBe(hexToHsl('#3FA3DE'));
    expect(vars['--ring']).toBe(vars['--primary']);
    expect(vars['--background']).toBe(hexToHsl('#111722'));
    expect(vars['--doc-text']).toBe('#F4EFE7');
    expect(vars['--doc-primary-hover']).toBe('#67B6E5');
    expect(vars['--doc-link']).toBe('#3FA3DE');
  });

  it('writes one rule for the root class that outranks its dark set', () => {
    const css = themeCss(night);
    expect(css.startsWith('.ep-root,.ep-root.dark,.ep-root.dark .ep-root{')).toBe(true);
    expect(css).toContain(`--card:${hexToHsl('#1A2030')};`);
  });
});
