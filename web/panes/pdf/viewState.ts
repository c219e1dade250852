// The view state the viewer reports to the workspace and starts from when the
// document opens again: page, scale, fit mode and rotation.
import type { ViewMeta } from '../../shell/services';
import { clampScale, type FitMode } from './zoom';

export interface PdfViewState {
  page: number;
  scale: number;
  fit: FitMode | null;
  rotation: number;
}

/** Where a document starts without stored state. */
export const DEFAULT_VIEW: PdfViewState = Object.freeze({ page: 1, scale: 1, fit: 'width', rotation: 0 });

/** A rotation in degrees brought to a quarter turn in 0 … 270. */
export function normalizeRotation(degrees: number): number {
  if (!Number.isFinite(degrees)) return 0;
  const quarter = Math.round(degrees / 90) * 90;
  return ((quarter % 360) + 360) % 360;
}

const isFit = (value: unknown): value is FitMode => value === 'width' || value === 'page';
const isNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

/**
 * The view a document starts from: the stored rotation; the stored fit mode when there is one,
 * else the stored scale without a fit mode, else fit to width; the stored page (1 when absent).
 */
export function initialViewOf(meta: ViewMeta | undefined): PdfViewState {
  const rotation = isNumber(meta?.rotation) ? normalizeRotation(meta.rotation) : 0;
  const page = isNumber(meta?.page) && meta.page >= 1 ? Math.floor(meta.page) : 1;
  if (isFit(meta?.fit)) return { page, scale: DEFAULT_VIEW.scale, fit: meta.fit, rotation };
  if (isNumber(meta?.scale) && meta.scale > 0) return { page, scale: clampScale(meta.scale), fit: null, rotation };
  return { ...DEFAULT_VIEW, page, rotation };
}

/** The view metadata the workspace keeps for a view state. */
export function viewMetaOf(state: PdfViewState): ViewMeta {
  return { page: state.page, scale: state.scale, fit: state.fit, rotation: state.rotation };
}
