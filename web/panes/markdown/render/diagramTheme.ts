// The colours and face diagrams are drawn in, read from the page's theme, and the diagram
// library's settings made from them.

export interface DiagramTheme {
  surface: string;
  panel: string;
  text: string;
  line: string;
  accent: string;
  font: string;
  dark: boolean;
}

const VARIABLES: readonly [keyof DiagramTheme, string, string][] = [
  ['surface', '--reader-surface', '#f7f3ec'],
  ['panel', '--panel', '#fffdf8'],
  ['text', '--paper', '#211c18'],
  ['line', '--line', '#e2dad1'],
  ['accent', '--copper', '#0c6aa5'],
  ['font', '--doc-font', 'Sentient, Georgia, serif'],
];

/** The theme of the page now: the root's colour variables (or their defaults) and its dark flag. */
export function readDiagramTheme(root: HTMLElement = document.documentElement): DiagramTheme {
  const style = getComputedStyle(root);
  const theme = { dark: root.dataset.theme === 'dark' } as DiagramTheme;
  for (const [key, variable, fallback] of VARIABLES) (theme as unknown as Record<string, string>)[key] = style.getPropertyValue(variable).trim() || fallback;
  return theme;
}

/** Equal keys draw equal diagrams. */
export function themeKey(theme: DiagramTheme): string {
  return [theme.surface, theme.panel, theme.text, theme.line, theme.accent, theme.font, theme.dark ? 'dark' : 'light'].join('|');
}

/** The diagram library's settings for `theme`. */
export function diagramConfig(theme: DiagramTheme) {
  const { surface, panel, text, line, accent, font, dark } = theme;
  return {
    startOnLoad: false,
    securityLevel: 'strict' as const,
    theme: 'base' as const,
    darkMode: dark,
    htmlLabels: false,
    flowchart: { htmlLabels: false, padding: 18, useMaxWidth: false },
    fontFamily: font,
    themeVariables: {
      background: surface,
      primaryColor: panel,
      primaryTextColor: text,
      primaryBorderColor: line,
      lineColor: accent,
      secondaryColor: surface,
      tertiaryColor: panel,
      textColor: text,
      titleColor: text,
      edgeLabelBackground: surface,
      noteBkgColor: panel,
      noteTextColor: text,
      noteBorderColor: line,
      clusterBkg: panel,
      clusterBorder: line,
      fontFamily: font,
      darkMode: dark,
    },
    themeCSS: `.label text, .nodeLabel, .edgeLabel { color: ${text}; fill: ${text}; } .edgePath .path { stroke: ${accent}; }`,
  };
}
