// The pane's zoom: steps of a tenth between half and double size.

export const MIN_ZOOM = 0.5;
export const MAX_ZOOM = 2;
export const ZOOM_STEP = 0.1;

/** The zoom one step in (`direction` 1) or out (-1): rounded to two decimals, then kept within bounds. */
export function zoomStep(zoom: number, direction: 1 | -1): number {
  const next = Math.round((zoom + direction * ZOOM_STEP) * 100) / 100;
  return Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, next));
}

export function zoomLabel(zoom: number): string {
  return `${Math.round(zoom * 100)}%`;
}

/** Ctrl or Cmd with the wheel over the document zooms: up enlarges. Null when the wheel should scroll. */
export function wheelZoomDirection(event: { ctrlKey: boolean; metaKey: boolean; deltaY: number }): 1 | -1 | null {
  if (!(event.ctrlKey || event.metaKey) || event.deltaY === 0) return null;
  return event.deltaY < 0 ? 1 : -1;
}
