// The start page, the boot script, the stylesheet defaults and the bundled fonts
// paint the first frames before any UI code runs, so their details are checked
// here directly.
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_SETTINGS } from './settings/record';
import { resolveTheme, type ThemeSettings } from './theme/engine';
import { FONT_CHOICES } from './theme/presets';

const webDir = join(dirname(fileURLToPath(import.meta.url)), '..');
const read = (name: string) => readFileSync(join(webDir, name), 'utf8');

function rootDefaults(): Map<string, string> {
  const root = /:root\s*{([^}]*)}/.exec(read('styles/app.css'))![1]!;
  return new Map([...root.matchAll(/(--[\w-]+)\s*:\s*([^;]+);/g)].map((m) => [m[1]!, m[2]!.trim()]));
}

it('has the boot page structure the shell and the boot script rely on', () => {
  const page = new DOMParser().parseFromString(read('index.html'), 'text/html');
  const html = page.documentElement;
  expect([html.lang, html.dataset.theme, html.dataset.primary]).toEqual(['en', 'light', 'tessel']);
  expect(page.title).toBe('Tessel');

  // Icon, font preload, inline boot style, boot script, then the bundle.
  const head = [...page.head.children]
    .filter((el) => el.tagName !== 'META' && el.tagName !== 'TITLE')
    .map((el) => el.getAttribute('rel') ?? el.getAttribute('src') ?? el.tagName.toLowerCase());
  expect(head).toEqual(['icon', 'preload', 'style', '/boot.js', '/shell/main.tsx']);

  const icon = page.querySelector('link[rel="icon"]')!;
  expect([icon.getAttribute('href'), icon.getAttribute('type')]).toEqual(['/favicon.svg', 'image/svg+xml']);
  const preload = page.querySelector('link[rel="preload"]')!;
  expect([preload.getAttribute('href'), preload.getAttribute('as'), preload.getAttribute('type')]).toEqual([
    '/fonts/SplineSansMono-Variable.woff2',
    'font',
    'font/woff2',
  ]);
  // Fonts are fetched in CORS mode; without it the preloaded copy would not be reused.
  expect(preload.hasAttribute('crossorigin')).toBe(true);

  const scripts = [...page.querySelectorAll('script')].map((s) => [s.getAttribute('src'), s.getAttribute('type')]);
  expect(scripts).toEqual([
    ['/boot.js', null],
    ['/shell/main.tsx', 'module'],
  ]);
  expect(page.getElementById('root')!.innerHTML).toBe('<div id="tl-boot"><div class="ring"></div></div>');
  const style = page.querySelector('style')!.textContent!;
  expect(style).toContain('var(--tl-boot-bg, #f7f3ec)');
  expect(style).toMatch(/animation:\s*tl-boot-spin 0\.7s linear infinite/);
  expect(style).toMatch(/prefers-reduced-motion: reduce\)\s*{\s*#tl-boot \.ring\s*{\s*animation-duration:\s*1\.6s/);
});

describe('boot script', () => {
  const boot = new Function(read('public/boot.js')) as () => void;
  const bootBg = () => document.documentElement.style.getPropertyValue('--tl-boot-bg');

  afterEach(() => {
    document.documentElement.style.removeProperty('--tl-boot-bg');
    localStorage.clear();
    vi.unstubAllGlobals();
  });

  it.each([
    ['no ink from a previous run', null, ''],
    ['the last ink', '#111722', '#111722'],
    ['an rgb ink', 'rgb(8, 9, 11)', 'rgb(8, 9, 11)'],
  ])('paints %s', (_, stored, expected) => {
    if (stored !== null) localStorage.setItem('tl.lastInk', stored);
    boot();
    expect(bootBg()).toBe(expected);
  });

  it('ignores a stored value that is not a colour', () => {
    vi.stubGlobal('CSS', { supports: (_: string, value: string) => value.startsWith('#') });
    localStorage.setItem('tl.lastInk', 'red; background: url(x)');
    boot();
    expect(bootBg()).toBe('');
  });

  it('keeps the default background when storage is unavailable', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    expect(boot).not.toThrow();
    expect(bootBg()).toBe('');
  });
});

describe('stylesheet defaults', () => {
  it('gives every colour default an -rgb companion that matches it', () => {
    const props = rootDefaults();
    const hexColours = [...props].filter(([, value]) => /^#[0-9a-f]{6}$/i.test(value));
    expect(hexColours.length).toBeGreaterThan(15);
    for (const [name, hex] of hexColours) {
      const channels = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(' ');
      const lines = ['--line', '--reader-line', '--chrome-line'];
      expect([name, lines.includes(name) ? undefined : props.get(`${name}-rgb`)]).toEqual([
        name,
        lines.includes(name) ? undefined : channels,
      ]);
    }
    expect(props.get('--ink')).toBe('#f7f3ec');
  });

  it('is what the theme engine writes for the default settings, so nothing jumps when it takes over', () => {
    const defaults: ThemeSettings = { ...DEFAULT_SETTINGS, fontFamily: 'switzer' };
    const norm = (value: string) => value.toLowerCase().replace(/["']/g, "'");
    const written = Object.entries(resolveTheme(defaults, false)).map(([name, value]) => [name, norm(value)]);
    const declared = rootDefaults();
    expect(written.map(([name]) => [name, norm(declared.get(name!) ?? '(missing)')])).toEqual(written);
  });
});

describe('bundled fonts', () => {
  const css = read('styles/fonts.css');
  const faces = [...css.matchAll(/@font-face\s*{([^}]*)}/g)].map((m) => {
    const rule = m[1]!;
    const field = (name: string) => new RegExp(`${name}:\\s*([^;]+);`).exec(rule)?.[1]?.trim() ?? '';
    return {
      family: field('font-family').replace(/'/g, ''),
      style: field('font-style'),
      display: field('font-display'),
      url: /url\('([^']+)'\)/.exec(rule)?.[1] ?? '',
    };
  });
  // Fontshare faces that no package registry carries; their stacks fall back.
  const notBundled = ['Sentient', 'Switzer', 'Tanker'];

  it('serves every declared face from /fonts/, and each file exists', () => {
    expect(faces.length).toBeGreaterThan(0);
    for (const face of faces) {
      expect(face.url).toMatch(/^\/fonts\/[\w-]+\.woff2$/);
      expect(existsSync(join(webDir, 'public', face.url))).toBe(true);
    }
  });

  it.each([
    ['Inter', 'Inter-Variable.woff2', 'normal', 'swap'],
    ['Source Serif 4', 'SourceSerif4-Variable.woff2', 'normal', 'swap'],
    ['Source Serif 4', 'SourceSerif4-Italic-Variable.woff2', 'italic', 'swap'],
    ['Newsreader', 'Newsreader-Variable.woff2', 'normal', 'swap'],
    ['Newsreader', 'Newsreader-Italic-Variable.woff2', 'italic', 'swap'],
    ['Geist', 'Geist-Variable.woff2', 'normal', 'swap'],
    ['JetBrains Mono', 'JetBrainsMono-Variable.woff2', 'normal', 'block'],
    ['Spline Sans Mono', 'SplineSansMono-Variable.woff2', 'normal', 'block'],
  ])('ships %s as %s (%s, %s)', (family, file, style, display) => {
    expect(faces.filter((f) => f.url === `/fonts/${file}`)).toEqual([{ family, style, display, url: `/fonts/${file}` }]);
    // Every part of a face loads the same way: a monospace part that swapped would reflow code.
    expect(new Set(faces.filter((f) => f.family === family).map((f) => f.display))).toEqual(new Set([display]));
  });

  it('has a face or a named fallback for every font choice, and a licence beside each shipped family', () => {
    const families = new Set(faces.map((f) => f.family));
    for (const choice of FONT_CHOICES) {
      const family = /^'([^']+)'/.exec(choice.stack)![1]!;
      expect([family, families.has(family) || notBundled.includes(family)]).toEqual([family, true]);
    }
    for (const family of families) {
      const licence = join(webDir, 'public', 'fonts', `LICENSE-${family.replace(/\s/g, '')}.txt`);
      expect([family, existsSync(licence) && readFileSync(licence, 'utf8').includes('SIL Open Font License')]).toEqual([
        family,
        true,
      ]);
    }
  });
});
