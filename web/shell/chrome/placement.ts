// Where a menu or popover opened at a point goes: inside the window with a
// small gutter, shrunk (and scrolling) when the window is smaller than it.

export interface PointPlacement {
  left: number;
  top: number;
  width: number;
  maxWidth: number;
  maxHeight: number;
}

export function placeAtPoint(
  x: number,
  y: number,
  size: { width: number; height: number },
  viewport: { width: number; height: number } = { width: window.innerWidth, height: window.innerHeight },
): PointPlacement {
  const gutter = Math.max(0, Math.min(8, Math.floor(viewport.width / 2), Math.floor(viewport.height / 2)));
  const usableWidth = viewport.width - 2 * gutter;
  const usableHeight = viewport.height - 2 * gutter;
  const width = Math.min(size.width, usableWidth);
  const height = Math.min(size.height, usableHeight);
  const clamp = (value: number, low: number, high: number) => Math.max(low, Math.min(value, high));
  return {
    left: clamp(x, gutter, viewport.width - gutter - width),
    top: clamp(y, gutter, viewport.height - gutter - height),
    width,
    maxWidth: usableWidth,
    maxHeight: usableHeight,
  };
}
