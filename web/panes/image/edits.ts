// The edit record: everything the user did to a picture, as a small value that
// the screen shows with CSS and the export draws onto a canvas. The file's
// pixels change only when the record is exported on save. Undo and redo keep
// whole records; a step that changes nothing is no step.
import type { Rotation, Size } from './geometry';

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface Adjustments {
  brightness: number;
  contrast: number;
  saturation: number;
  hue: number;
  grayscale: number;
  sepia: number;
  blur: number;
}

export interface TextLayer {
  id: string;
  text: string;
  /** A font id of the app's font list, or a system font family. */
  fontFamily: string;
  /** The layer's centre, as fractions of the full picture's width and height. */
  x: number;
  y: number;
  /** Box width in picture pixels. */
  width: number;
  /** Font size in picture pixels. */
  size: number;
  color: string;
  bold: boolean;
  angle: number;
}

export type ResizeMode = 'percent' | 'width' | 'height';
export type Resize = { mode: 'original' } | { mode: ResizeMode; value: number };

export interface Edits {
  crop: Rect | null;
  rotation: Rotation;
  flipX: boolean;
  flipY: boolean;
  adjustments: Adjustments;
  text: readonly TextLayer[];
  resize: Resize;
}

export const INITIAL_ADJUSTMENTS: Adjustments = Object.freeze({
  brightness: 100,
  contrast: 100,
  saturation: 100,
  hue: 0,
  grayscale: 0,
  sepia: 0,
  blur: 0,
});

export const INITIAL_EDITS: Edits = Object.freeze({
  crop: null,
  rotation: 0 as const,
  flipX: false,
  flipY: false,
  adjustments: INITIAL_ADJUSTMENTS,
  text: Object.freeze([]) as readonly TextLayer[],
  resize: Object.freeze({ mode: 'original' as const }),
});

const ADJUSTMENT_KEYS = Object.keys(INITIAL_ADJUSTMENTS) as (keyof Adjustments)[];
const LAYER_KEYS: (keyof TextLayer)[] = ['id', 'text', 'fontFamily', 'x', 'y', 'width', 'size', 'color', 'bold', 'angle'];

export const isBlank = (layer: TextLayer): boolean => layer.text.trim() === '';

/** Whether the record changes the picture (the export size alone does not). */
export function isEdited(edits: Edits): boolean {
  return (
    edits.crop !== null ||
    edits.rotation !== 0 ||
    edits.flipX ||
    edits.flipY ||
    ADJUSTMENT_KEYS.some((key) => edits.adjustments[key] !== INITIAL_ADJUSTMENTS[key]) ||
    edits.text.some((layer) => !isBlank(layer))
  );
}

function sameRect(a: Rect | null, b: Rect | null): boolean {
  if (a === null || b === null) return a === b;
  return a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height;
}

function sameResize(a: Resize, b: Resize): boolean {
  if (a.mode !== b.mode) return false;
  return a.mode === 'original' || a.value === (b as { value: number }).value;
}

/** Field by field: two records that would show and export the same picture. */
export function sameEdits(a: Edits, b: Edits): boolean {
  return (
    sameRect(a.crop, b.crop) &&
    a.rotation === b.rotation &&
    a.flipX === b.flipX &&
    a.flipY === b.flipY &&
    ADJUSTMENT_KEYS.every((key) => a.adjustments[key] === b.adjustments[key]) &&
    sameResize(a.resize, b.resize) &&
    a.text.length === b.text.length &&
    a.text.every((layer, i) => LAYER_KEYS.every((key) => layer[key] === b.text[i]![key]))
  );
}

/** A quarter turn either way (delta ±90), or any multiple of it. */
export function rotate(rotation: Rotation, delta: number): Rotation {
  return ((((rotation + delta) % 360) + 360) % 360) as Rotation;
}

/** The CSS filter of the adjustments, on screen and in the export. */
export function adjustmentFilter(a: Adjustments): string {
  const filter = `brightness(${a.brightness}%) contrast(${a.contrast}%) saturate(${a.saturation}%) hue-rotate(${a.hue}deg) grayscale(${a.grayscale}%) sepia(${a.sepia}%)`;
  return a.blur > 0 ? `${filter} blur(${a.blur}px)` : filter;
}

// ---------------------------------------------------------------------------
// Undo and redo

export interface History {
  current: Edits;
  undo: readonly Edits[];
  redo: readonly Edits[];
}

export const EMPTY_HISTORY: History = Object.freeze({ current: INITIAL_EDITS, undo: [], redo: [] });

/** Takes `next` as a new step; the same history when nothing differs. */
export function commit(history: History, next: Edits): History {
  if (sameEdits(history.current, next)) return history;
  return { current: next, undo: [...history.undo, history.current], redo: [] };
}

export function undo(history: History): History {
  const previous = history.undo.at(-1);
  if (!previous) return history;
  return { current: previous, undo: history.undo.slice(0, -1), redo: [...history.redo, history.current] };
}

export function redo(history: History): History {
  const next = history.redo.at(-1);
  if (!next) return history;
  return { current: next, undo: [...history.undo, history.current], redo: history.redo.slice(0, -1) };
}

/** Back to the initial record; an edited record can be undone to. */
export function resetEdits(history: History): History {
  if (!isEdited(history.current)) return { ...history, current: INITIAL_EDITS };
  return { current: INITIAL_EDITS, undo: [...history.undo, history.current], redo: [] };
}

// ---------------------------------------------------------------------------
// Text layers

export const NEW_LAYER = Object.freeze({ text: 'Text', fontFamily: 'inter', size: 56, color: '#ffffff', bold: true, angle: 0 });
export const MIN_LAYER_WIDTH = 32;
export const MIN_LAYER_SIZE = 8;
const LAYER_STAGGER = 0.035;
const LAYER_STAGGER_MAX = 6;
const LAYER_CENTRE_MAX = 0.85;

/**
 * A new layer "Text": as wide as 42 % of the stage (within 160 … 360 pixels; 240 before the size is
 * known), centred on the crop or the picture, each further layer a little lower and further right.
 */
export function newTextLayer(edits: Edits, image: Size | null, stage: Size | null, id: string): TextLayer {
  const width = stage && stage.width > 0 ? Math.min(360, Math.max(160, Math.round(0.42 * stage.width))) : 240;
  let cx = 0.5;
  let cy = 0.5;
  if (edits.crop && image && image.width > 0 && image.height > 0) {
    cx = (edits.crop.x + edits.crop.width / 2) / image.width;
    cy = (edits.crop.y + edits.crop.height / 2) / image.height;
  }
  const shift = Math.min(edits.text.length, LAYER_STAGGER_MAX) * LAYER_STAGGER;
  return {
    id,
    ...NEW_LAYER,
    width,
    x: Math.min(LAYER_CENTRE_MAX, cx + shift),
    y: Math.min(LAYER_CENTRE_MAX, cy + shift),
  };
}

/** "text-<time in base 36>-<n>": unique within the pane, readable in a trace. */
export function layerId(now: number, counter: number): string {
  return `text-${now.toString(36)}-${counter}`;
}

export function updateLayer(edits: Edits, id: string, change: Partial<TextLayer>): Edits {
  return { ...edits, text: edits.text.map((layer) => (layer.id === id ? { ...layer, ...change } : layer)) };
}

export function removeLayer(edits: Edits, id: string): Edits {
  return { ...edits, text: edits.text.filter((layer) => layer.id !== id) };
}
