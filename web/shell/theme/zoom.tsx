// Ctrl (Command) + wheel over a document changes the reading or source size
// instead of scrolling, with a short overlay showing the new size.
//
// The workspace marks the layer of the active document with `data-tl-zoom`:
// which size its pane follows ("reading", "source", "editor" for the source
// size over a source editor only, or "none"); the zoom reads it from the
// element under the pointer.
import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';

/** Which size setting a zoom changes. */
export type ZoomTarget = 'reading' | 'source';

export interface ZoomScale {
  field: 'fontSizePx' | 'sourceFontSizePx';
  /** The size shown as 100 %. */
  reference: number;
  min: number;
  max: number;
}

export const ZOOM_SCALES: Readonly<Record<ZoomTarget, ZoomScale>> = Object.freeze({
  reading: { field: 'fontSizePx', reference: 16, min: 12, max: 28 },
  source: { field: 'sourceFontSizePx', reference: 12, min: 10, max: 24 },
});

/** How long the size overlay stays after the last change. */
export const ZOOM_OVERLAY_MS = 900;

export interface ZoomSettings {
  fontSizePx: number;
  sourceFontSizePx: number;
}

export type ZoomPatch = Partial<ZoomSettings>;

/** The size setting a wheel over `element` changes, or null when the wheel should scroll as usual. */
export function zoomTargetFor(element: Element | null): ZoomTarget | null {
  const rule = element?.closest('[data-tl-zoom]')?.getAttribute('data-tl-zoom');
  if (rule === 'reading' || rule === 'source') return rule;
  if (rule === 'editor') return element?.closest('.cm-editor') ? 'source' : null;
  return null;
}

/** The size after `steps` one-pixel steps, kept within the scale's bounds. */
export function zoomedSize(current: number, steps: number, scale: ZoomScale): number {
  const base = Number.isFinite(current) ? current : scale.reference;
  return Math.min(scale.max, Math.max(scale.min, Math.round(base + steps)));
}

/** The overlay text: a size as a rounded percentage of its reference. */
export function zoomPercent(size: number, scale: ZoomScale): string {
  return `${Math.round((size / scale.reference) * 100)}%`;
}

function activePane(): Element | null {
  return document.querySelector('[data-tl-zoom]');
}

/**
 * Installs the Ctrl/Command + wheel size zoom and the Ctrl/Command + 0 reset.
 * `update` merges a patch into the settings. Returns the overlay, to be placed
 * in the (positioned) content plane; null while hidden.
 */
export function useReadingZoom(settings: ZoomSettings, update: (patch: ZoomPatch) => void): ReactNode {
  const [overlay, setOverlay] = useState<string | null>(null);
  const latest = useRef({ settings, update });
  useLayoutEffect(() => {
    latest.current = { settings, update };
  });

  useEffect(() => {
    const pending: Record<ZoomTarget, number> = { reading: 0, source: 0 };
    let frame: number | null = null;
    let hideTimer: ReturnType<typeof setTimeout> | null = null;

    const show = (text: string) => {
      setOverlay(text);
      if (hideTimer !== null) clearTimeout(hideTimer);
      hideTimer = setTimeout(() => {
        hideTimer = null;
        setOverlay(null);
      }, ZOOM_OVERLAY_MS);
    };

    // Many wheel events arrive per frame on a trackpad; they become one change.
    const flush = () => {
      frame = null;
      const { settings: current, update: apply } = latest.current;
      const patch: ZoomPatch = {};
      let shown: string | null = null;
      for (const target of ['reading', 'source'] as const) {
        const steps = pending[target];
        pending[target] = 0;
        if (steps === 0) continue;
        const scale = ZOOM_SCALES[target];
        const size = zoomedSize(current[scale.field], steps, scale);
        if (size !== current[scale.field]) patch[scale.field] = size;
        shown = zoomPercent(size, scale);
      }
      if (Object.keys(patch).length > 0) apply(patch);
      if (shown !== null) show(shown);
    };

    const onWheel = (event: WheelEvent) => {
      if (!(event.ctrlKey || event.metaKey) || event.deltaY === 0) return;
      const target = zoomTargetFor(event.target instanceof Element ? event.target : null);
      if (!target) return;
      event.preventDefault();
      pending[target] += event.deltaY < 0 ? 1 : -1;
      frame ??= requestAnimationFrame(flush);
    };

    const onKeyDown = (event: KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey || event.key !== '0') return;
      const focused = event.target instanceof Element && event.target !== document.body ? event.target : activePane();
      if (!zoomTargetFor(focused)) return;
      event.preventDefault();
      latest.current.update({
        fontSizePx: ZOOM_SCALES.reading.reference,
        sourceFontSizePx: ZOOM_SCALES.source.reference,
      });
    };

    window.addEventListener('wheel', onWheel, { passive: false });
    window.addEventListener('keydown', onKeyDown);
    return () => {
      window.removeEventListener('wheel', onWheel);
      window.removeEventListener('keydown', onKeyDown);
      if (frame !== null) cancelAnimationFrame(frame);
      if (hideTimer !== null) clearTimeout(hideTimer);
    };
  }, []);

  if (overlay === null) return null;
  return (
    <div
      role="status"
      aria-live="polite"
      data-tl-zoom-overlay=""
      className="tl-pop-in pointer-events-none absolute top-3 right-3 z-30 rounded-md border border-line bg-panel px-2.5 py-1 text-[12px] font-medium text-paper tabular-nums shadow-sm"
    >
      {overlay}
    </div>
  );
}
