// How key combinations are written: macOS shows its modifier symbols, every
// other system the plain key names.
import { isDesktop } from '../bridge';

/**
 * True on macOS. The desktop shell names its platform; a plain browser (tests,
 * previews) falls back to the platform the browser reports.
 */
export function isMacPlatform(): boolean {
  if (isDesktop()) {
    const platform = window.tesselShell?.platform.toLowerCase() ?? '';
    return platform === 'macos' || platform === 'darwin';
  }
  return typeof navigator !== 'undefined' && /mac/i.test(navigator.platform ?? '');
}

const MAC_KEYS: ReadonlyArray<readonly [RegExp, string]> = [
  [/\b(?:Ctrl|Control)\b/g, '⌘'],
  [/\bAlt\b/g, '⌥'],
  [/\bShift\b/g, '⇧'],
  [/\bEsc\b/g, 'esc'],
];

/** A combination such as "Ctrl+Shift+S" as the platform writes it ("⌘+⇧+S" on macOS). */
export function shortcutLabel(text: string, mac: boolean = isMacPlatform()): string {
  if (!mac) return text;
  return MAC_KEYS.reduce((label, [pattern, symbol]) => label.replace(pattern, symbol), text);
}

/** The key caps of a space-separated combination ("Ctrl Shift T"), one per key. */
export function keyCaps(combination: string, mac: boolean = isMacPlatform()): string[] {
  return combination
    .split(' ')
    .filter((key) => key !== '')
    .map((key) => shortcutLabel(key, mac));
}
