// Where the picture sits in its frame: the zoom that fits it, the offsets that
// keep it from drifting off screen, zooming about a point and panning. Pure:
// every function takes the sizes it needs and answers a new view.

export interface Size {
  width: number;
  height: number;
}

export interface Point {
  x: number;
  y: number;
}

export type Rotation = 0 | 90 | 180 | 270;

/** "fit" follows the frame, "actual" shows pixels one to one, "free" is wherever the user left it. */
export type ZoomMode = 'fit' | 'actual' | 'free';

export interface View {
  zoom: number;
  offsetX: number;
  offsetY: number;
  mode: ZoomMode;
}

/** What a view is placed against: the stage (the picture or its crop), the frame around it, and the rotation. */
export interface Layout {
  stage: Size;
  frame: Size;
  rotation: Rotation;
}

export const MIN_ZOOM = 0.1;
export const MAX_ZOOM = 8;
export const ZOOM_STEP = 1.2;
export const INITIAL_VIEW: View = Object.freeze({ zoom: 1, offsetX: 0, offsetY: 0, mode: 'fit' as const });

export function clamp(value: number, low: number, high: number): number {
  return Math.min(high, Math.max(low, value));
}

/** The size as it shows: width and height swapped a quarter turn either way. */
export function rotatedSize(size: Size, rotation: Rotation): Size {
  return rotation === 90 || rotation === 270 ? { width: size.height, height: size.width } : size;
}

/** The zoom at which the rotated stage fits the frame; a picture is never enlarged to fit. */
export function fitZoom({ stage, frame, rotation }: Layout): number {
  const shown = rotatedSize(stage, rotation);
  if (!shown.width || !shown.height || !frame.width || !frame.height) return 1;
  return clamp(Math.min(1, frame.width / shown.width, frame.height / shown.height), MIN_ZOOM, MAX_ZOOM);
}

function limit(shown: number, zoom: number, frame: number): number {
  return Math.max(0, (shown * zoom - frame) / 2);
}

/** +0 for −0, so that a centred picture reads as offset 0. */
function noNegativeZero(value: number): number {
  return value === 0 ? 0 : value;
}

/** Offsets kept within reach: a picture smaller than the frame stays centred. */
export function clampView(view: View, { stage, frame, rotation }: Layout): View {
  const shown = rotatedSize(stage, rotation);
  const limitX = limit(shown.width, view.zoom, frame.width);
  const limitY = limit(shown.height, view.zoom, frame.height);
  const offsetX = noNegativeZero(clamp(view.offsetX, -limitX, limitX));
  const offsetY = noNegativeZero(clamp(view.offsetY, -limitY, limitY));
  return Object.is(offsetX, view.offsetX) && Object.is(offsetY, view.offsetY) ? view : { ...view, offsetX, offsetY };
}

export function fitView(layout: Layout): View {
  return { zoom: fitZoom(layout), offsetX: 0, offsetY: 0, mode: 'fit' };
}

export function actualView(layout: Layout): View {
  return clampView({ zoom: 1, offsetX: 0, offsetY: 0, mode: 'actual' }, layout);
}

/** Zooms to `requested` keeping the picture point under `point` (frame coordinates) where it is. */
export function zoomAbout(view: View, requested: number, point: Point, layout: Layout): View {
  const zoom = Number.isFinite(requested) ? clamp(requested, MIN_ZOOM, MAX_ZOOM) : 1;
  const k = zoom / view.zoom;
  const dx = point.x - layout.frame.width / 2;
  const dy = point.y - layout.frame.height / 2;
  return clampView({ zoom, offsetX: dx - (dx - view.offsetX) * k, offsetY: dy - (dy - view.offsetY) * k, mode: 'free' }, layout);
}

/** The frame's centre, about which the buttons and keys zoom. */
export function frameCentre(frame: Size): Point {
  return { x: frame.width / 2, y: frame.height / 2 };
}

export function panTo(view: View, offsetX: number, offsetY: number, layout: Layout): View {
  return clampView({ ...view, offsetX, offsetY, mode: 'free' }, layout);
}

/** Whether the picture overflows the frame (by more than a pixel), so that dragging moves it. */
export function isPannable(view: View, { stage, frame, rotation }: Layout): boolean {
  const shown = rotatedSize(stage, rotation);
  return shown.width * view.zoom - frame.width > 1 || shown.height * view.zoom - frame.height > 1;
}

/** The view after the stage, the frame or the rotation changed: a fitted view fits again, any other stays within reach. */
export function relayout(view: View, layout: Layout): View {
  return view.mode === 'fit' ? fitView(layout) : clampView(view, layout);
}

/** The zoom presets in percent, with the current zoom among them when it is none of them. */
export const ZOOM_PRESETS = [25, 50, 75, 100, 125, 150, 200, 400] as const;

export function zoomChoices(zoom: number): number[] {
  const current = Math.round(zoom * 100);
  const presets: number[] = [...ZOOM_PRESETS];
  return presets.includes(current) ? presets : [...presets, current].sort((a, b) => a - b);
}
