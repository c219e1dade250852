// The start page and the stylesheet defaults paint the first frames before any
// UI code runs, so their details are checked here directly.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { expect, it } from 'vitest';

const webDir = join(dirname(fileURLToPath(import.meta.url)), '..');
const read = (name: string) => readFileSync(join(webDir, name), 'utf8');

it('has the boot page structure the shell and the boot script rely on', () => {
  const page = new DOMParser().parseFromString(read('index.html'), 'text/html');
  const html = page.documentElement;
  expect([html.lang, html.dataset.theme, html.dataset.primary]).toEqual(['en', 'light', 'tessel']);
  expect(page.title).toBe('Tessel');
  const icon = page.querySelector('link[rel="icon"]')!;
  expect([icon.getAttribute('href'), icon.getAttribute('type')]).toEqual(['/favicon.svg', 'image/svg+xml']);

  const scripts = [...page.querySelectorAll('script')].map((s) => [s.getAttribute('src'), s.getAttribute('type')]);
  expect(scripts).toEqual([
    ['/boot.js', null],
    ['/shell/main.tsx', 'module'],
  ]);
  expect(page.getElementById('root')!.innerHTML).toBe('<div id="tl-boot"><div class="ring"></div></div>');
  expect(page.querySelector('style')!.textContent).toContain('var(--tl-boot-bg, #f7f3ec)');
});

it('gives every colour default an -rgb companion that matches it', () => {
  const root = /:root\s*{([^}]*)}/.exec(read('styles/app.css'))![1]!;
  const props = new Map([...root.matchAll(/(--[\w-]+)\s*:\s*([^;]+);/g)].map((m) => [m[1]!, m[2]!.trim()]));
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
