// Keeps the editor's colours in step with the app's theme: the body tokens and
// the accent are read from the document element, where the theme engine writes
// them, and put into one style sheet for the library's root class.
import { useEffect } from 'react';
import { themeCss, type ThemeTokens } from './theme';

const SHEET_ID = 'tl-docx-theme';

function readTokens(root: HTMLElement): ThemeTokens {
  const style = getComputedStyle(root);
  const token = (name: string) => style.getPropertyValue(name).trim();
  return {
    mode: root.dataset.theme === 'dark' ? 'dark' : 'light',
    ink: token('--ink'),
    panel: token('--panel'),
    panel2: token('--panel-2'),
    paper: token('--paper'),
    muted: token('--muted'),
    muted2: token('--muted-2'),
    line: token('--line'),
    primary: token('--copper'),
    primaryHi: token('--copper-hi'),
  };
}

function writeSheet(tokens: ThemeTokens): void {
  let sheet = document.getElementById(SHEET_ID);
  if (!sheet) {
    sheet = document.createElement('style');
    sheet.id = SHEET_ID;
  }
  // Last in the head, after the library's own sheet, so that it wins.
  document.head.appendChild(sheet);
  const css = themeCss(tokens);
  if (sheet.textContent !== css) sheet.textContent = css;
}

/** Writes the editor's colours for the app's theme, now and whenever it changes. */
export function useTheme(): void {
  useEffect(() => {
    const root = document.documentElement;
    const apply = () => writeSheet(readTokens(root));
    apply();
    const observer = new MutationObserver(apply);
    observer.observe(root, { attributes: true, attributeFilter: ['style', 'data-theme'] });
    return () => observer.disconnect();
  }, []);
}
