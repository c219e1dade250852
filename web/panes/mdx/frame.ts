// The preview frame's document, built once per pane: a policy that admits only the app's two
// scripts (by nonce) and the compiled modules they evaluate, the reading style sheet, the theme's
// colours, the element the document renders into, the runtime and the link, find and print bridge
// the HTML pane's frames use, speaking the MDX preview's message types.
import { bridgeScript } from '../html/bridge';
import { currentThemeColors, themeStyle } from '../html/theme';
import { MODULE_ORIGIN } from './ids';
import { MDX_PREFIX, RUNTIME_TYPES } from './messages';
import runtime from './frameRuntime.js?raw';
import { readingStyle } from './readingStyle';

/** Nothing from outside the frame; scripts only by nonce, plus the evaluation of compiled modules. */
export function framePolicy(nonce: string): string {
  return `default-src 'none'; script-src 'nonce-${nonce}' 'unsafe-eval'; style-src 'unsafe-inline'; img-src data:; font-src data:; base-uri 'none'; form-action 'none'`;
}

/** A string as a JavaScript literal that can never end the script element it is written into. */
const literal = (value: unknown): string => JSON.stringify(value).replace(/</g, '\\u003c');

/** The runtime script for a session. */
export function runtimeScript(sessionId: string): string {
  return runtime
    .replace('__TL_SESSION__', () => literal(sessionId))
    .replace('__TL_TYPES__', () => literal(RUNTIME_TYPES))
    .replace('__TL_ORIGIN__', () => literal(MODULE_ORIGIN));
}

/** The theme's colours as the frame's custom properties, with its scroll bars. */
export function frameThemeCss(root: HTMLElement = document.documentElement): string {
  const style = getComputedStyle(root);
  const read = (name: string, fallback: string) => style.getPropertyValue(name).trim() || fallback;
  const dark = root.dataset.theme === 'dark';
  const colours = currentThemeColors(root);
  const properties = [
    `color-scheme:${dark ? 'dark' : 'light'}`,
    `--tl-bg:${read('--reader-surface', dark ? '#161513' : '#f7f3ec')}`,
    `--tl-fg:${read('--reader-text', dark ? '#ece6da' : '#1f1d1a')}`,
    `--tl-muted:${read('--muted', dark ? '#a39d90' : '#6b665c')}`,
    `--tl-line:${colours.line}`,
    `--tl-panel:${colours.panel}`,
    `--tl-accent:${colours.accent}`,
  ];
  // The CSS stays inside its style element.
  return `:root{${properties.join(';')}}\n${themeStyle(colours)}`.replace(/</g, '');
}

export interface FrameDocument {
  sessionId: string;
  nonce: string;
  themeCss: string;
}

export function frameDocument({ sessionId, nonce, themeCss }: FrameDocument): string {
  return [
    '<!doctype html><html><head><meta charset="utf-8">',
    `<meta http-equiv="Content-Security-Policy" content="${framePolicy(nonce)}">`,
    '<meta name="viewport" content="width=device-width, initial-scale=1">',
    '<title>MDX preview</title>',
    `<style data-tl-mdx-style>${readingStyle(':root')}</style>`,
    `<style data-tl-theme-style>${themeCss.replace(/</g, '')}</style>`,
    '</head><body><main id="root"></main>',
    `<script nonce="${nonce}" data-tl-mdx-bridge>${runtimeScript(sessionId)}</script>`,
    `<script nonce="${nonce}" data-tl-link-bridge>${bridgeScript(sessionId, MDX_PREFIX)}</script>`,
    '</body></html>',
  ].join('');
}
