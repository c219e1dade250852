// The preview's width: the area's own (its class measured from it), or a
// tablet's or a phone's, centred and outlined.
import type { CSSProperties } from 'react';

export type ViewportChoice = 'auto' | 'tablet' | 'mobile';
export type ViewportClass = 'desktop' | 'tablet' | 'mobile';

export const VIEWPORT_CHOICES: readonly { choice: ViewportChoice; label: string }[] = [
  { choice: 'auto', label: 'Desktop' },
  { choice: 'tablet', label: 'Tablet' },
  { choice: 'mobile', label: 'Mobile' },
];

export const TABLET_WIDTH = 768;
export const MOBILE_WIDTH = 390;

/** The class of a preview area `width` pixels wide. */
export function viewportClass(width: number): ViewportClass {
  if (width <= 520) return 'mobile';
  if (width <= 820) return 'tablet';
  return 'desktop';
}

/** The frame's width for a choice in an area `areaWidth` wide; null for the full width. */
export function frameWidth(choice: ViewportChoice, areaWidth: number): number | null {
  if (choice === 'auto') return null;
  return Math.min(choice === 'tablet' ? TABLET_WIDTH : MOBILE_WIDTH, Math.max(0, areaWidth));
}

/** The frame's style for a choice: the full width, or a device's width with its edges drawn. */
export function frameStyle(choice: ViewportChoice, areaWidth: number): CSSProperties {
  const width = frameWidth(choice, areaWidth);
  if (width === null) return { width: '100%' };
  return { width, maxWidth: '100%', boxShadow: '0 0 0 1px var(--line), 0 8px 28px rgb(0 0 0 / 0.18)' };
}
