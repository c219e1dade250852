// The application's look given to a page's frame: thin scroll bars in the
// theme's colours and the colours of find highlights.

export interface ThemeColors {
  line: string;
  accent: string;
  paper: string;
  panel: string;
}

const FALLBACK: ThemeColors = { line: '#3a372f', accent: '#c46a3d', paper: '#faf8f4', panel: '#161513' };

/** The theme's colours as the application's style sheet has them now. */
export function currentThemeColors(root: Element = document.documentElement): ThemeColors {
  const style = getComputedStyle(root);
  const read = (name: string, fallback: string) => style.getPropertyValue(name).trim() || fallback;
  return {
    line: read('--line', FALLBACK.line),
    accent: read('--copper', FALLBACK.accent),
    paper: read('--paper', FALLBACK.paper),
    panel: read('--panel', FALLBACK.panel),
  };
}

/** The style text of `<style data-tl-theme-style>`. */
export function themeStyle({ line, accent, paper, panel }: ThemeColors): string {
  const soft = `color-mix(in srgb, ${accent} 40%, transparent)`;
  return [
    `::-webkit-scrollbar{width:10px;height:10px}`,
    `::-webkit-scrollbar-track{background:${panel}}`,
    `::-webkit-scrollbar-thumb{background:${line};border-radius:5px;border:2px solid ${panel}}`,
    `::-webkit-scrollbar-thumb:hover{background:${accent}}`,
    `html{scrollbar-width:thin;scrollbar-color:${line} ${panel}}`,
    `.tl-find-span{background-color:${soft};border-radius:2px}`,
    `.tl-find-span-active{background-color:${accent};color:${paper};border-radius:2px}`,
    `::highlight(search-match){background-color:${soft}}`,
    `::highlight(search-match-active){background-color:${accent};color:${paper}}`,
  ].join('\n');
}
