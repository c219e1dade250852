// The faces a text layer can use: the app's own fonts by id, or any font
// installed on the system by family name. The system list is asked for once,
// when a text tool first opens, and shared by every image pane after that.
import { FONT_CHOICES, listSystemFonts } from '../../shell/services';
import type { TextLayer } from './edits';

export const DEFAULT_LAYER_STACK = "'Inter', system-ui, sans-serif";

export function isAppFont(family: string): boolean {
  return FONT_CHOICES.some((font) => font.id === family);
}

/**
 * The CSS font stack of a layer's family. A system family is quoted after losing line breaks,
 * quotes and backslashes, so that no name can reach past its own place in the stack.
 */
export function layerFontStack(family: string): string {
  const known = FONT_CHOICES.find((font) => font.id === family);
  if (known) return known.stack;
  const name = family.replace(/[\r\n]+/g, ' ').replace(/["'\\]/g, '').trim();
  return name ? `"${name}", system-ui, sans-serif` : DEFAULT_LAYER_STACK;
}

export const layerFontSize = (size: number): number => Math.max(8, Math.round(size));

/** The canvas font of a layer at its own size: "700 56px <stack>". */
export function canvasFont(layer: Pick<TextLayer, 'bold' | 'size' | 'fontFamily'>): string {
  return `${layer.bold ? '700 ' : ''}${layerFontSize(layer.size)}px ${layerFontStack(layer.fontFamily)}`;
}

export type SystemFonts = { state: 'loading' } | { state: 'failed' } | { state: 'ready'; families: readonly string[] };

let systemFonts: Promise<readonly string[]> | null = null;

/** The installed families; the first call asks the system, every later one shares the answer. */
export function loadSystemFonts(): Promise<readonly string[]> {
  systemFonts ??= listSystemFonts().then((families) => Object.freeze([...families]));
  return systemFonts;
}
