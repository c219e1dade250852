// The preview's width: the area's own (its class measured from it), or a
// tablet's or a phone's, centred.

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
