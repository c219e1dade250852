// The frame the picture is shown in, and the input it takes: keys, the wheel,
// dragging and double-clicking. The picture sits in a box of the stage size
// that CSS turns, scales and flips; nothing here touches its pixels.
import { useEffect, useLayoutEffect, useRef, useState, type ReactNode, type RefObject } from 'react';
import { afterTwoFrames } from '../../shell/services';
import type { Edits } from './edits';
import { adjustmentFilter } from './edits';
import { actualView, fitView, frameCentre, panTo, ZOOM_STEP, zoomAbout, type Layout, type Size, type View } from './geometry';
import { horizontalDelta, wheelZoomFactor } from './paging';
import type { Tool } from './Toolbar';

export const PAN_STEP = 44;
/** The performance mark set when a new picture is on screen. */
export const PAINTED_MARK = 'image:painted';

export interface StageProps {
  name: string;
  frameRef: RefObject<HTMLDivElement | null>;
  /** The decoded picture, or null while there is none to show. */
  element: HTMLImageElement | null;
  image: Size | null;
  layout: Layout;
  view: View;
  setView(update: (view: View) => View): void;
  edits: Edits;
  tool: Tool;
  pannable: boolean;
  /** Offers a sideways wheel delta to paging; answers whether paging took it. */
  onWheelPage(delta: number): boolean;
  /** The picture reports another size than the one known. */
  onNaturalSize(size: Size): void;
  /** The crop frame, shown instead of the picture while cropping. */
  crop: ReactNode;
  /** The text layers over the picture. */
  overlay: ReactNode;
  children: ReactNode;
}

/** Keys typed into a field belong to the field. */
export function isTypingTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(target.tagName);
}

/** Puts the decoded element itself on screen (no second fetch or decode) at the picture's own size. */
function PictureElement({ element, image, filter, onNaturalSize }: { element: HTMLImageElement; image: Size; filter: string; onNaturalSize(size: Size): void }) {
  const host = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const slot = host.current!;
    slot.replaceChildren(element);
    const natural = { width: Math.max(1, element.naturalWidth), height: Math.max(1, element.naturalHeight) };
    if (element.complete && (natural.width !== image.width || natural.height !== image.height)) onNaturalSize(natural);
    return () => {
      if (element.parentNode === slot) element.remove();
    };
    // The size check belongs to the element's arrival only.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [element]);
  // Marked once the picture is painted, for the benchmarks of opening and stepping.
  useEffect(() => afterTwoFrames(() => performance.mark(PAINTED_MARK)), [element]);
  useLayoutEffect(() => {
    Object.assign(element.style, { display: 'block', maxWidth: 'none', width: `${image.width}px`, height: `${image.height}px`, filter });
  }, [element, image.width, image.height, filter]);
  return <div ref={host} className="absolute left-0 top-0" />;
}

export function Stage(props: StageProps) {
  const { frameRef, element, image, layout, view, setView, edits, tool, pannable } = props;
  const [dragging, setDragging] = useState(false);
  const drag = useRef<{ pointer: number; x: number; y: number; offsetX: number; offsetY: number } | null>(null);
  const latest = useRef(props);
  latest.current = props;

  // The wheel never scrolls the page: a listener that may cancel it cannot be passive.
  useEffect(() => {
    const frame = frameRef.current;
    if (!frame) return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      const { onWheelPage, layout: at, setView: set } = latest.current;
      const sideways = horizontalDelta(event);
      if (sideways !== 0 && onWheelPage(sideways)) return;
      // A wheel that would zoom by a factor of 1 leaves the view (and its fit) alone.
      if (event.deltaY === 0) return;
      const bounds = frame.getBoundingClientRect();
      const point = { x: event.clientX - bounds.left, y: event.clientY - bounds.top };
      set((v) => zoomAbout(v, v.zoom * wheelZoomFactor(event.deltaY), point, at));
      frame.focus({ preventScroll: true });
    };
    frame.addEventListener('wheel', onWheel, { passive: false });
    return () => frame.removeEventListener('wheel', onWheel);
  }, [frameRef]);

  const onKeyDown = (event: React.KeyboardEvent) => {
    if (event.ctrlKey || event.metaKey || event.altKey || isTypingTarget(event.target) || !image) return;
    const centre = frameCentre(layout.frame);
    const pan = (dx: number, dy: number) => setView((v) => panTo(v, v.offsetX + dx, v.offsetY + dy, layout));
    switch (event.key) {
      case '+':
      case '=':
        setView((v) => zoomAbout(v, v.zoom * ZOOM_STEP, centre, layout));
        break;
      case '-':
      case '_':
        setView((v) => zoomAbout(v, v.zoom / ZOOM_STEP, centre, layout));
        break;
      case '0':
        setView(() => actualView(layout));
        break;
      case 'f':
      case 'F':
        setView(() => fitView(layout));
        break;
      // Arrows pan a picture larger than the frame; otherwise they are left to stepping through the folder.
      case 'ArrowLeft':
        if (!pannable) return;
        pan(PAN_STEP, 0);
        break;
      case 'ArrowRight':
        if (!pannable) return;
        pan(-PAN_STEP, 0);
        break;
      case 'ArrowUp':
        if (!pannable) return;
        pan(0, PAN_STEP);
        break;
      case 'ArrowDown':
        if (!pannable) return;
        pan(0, -PAN_STEP);
        break;
      default:
        return;
    }
    event.preventDefault();
  };

  const onPointerDown = (event: React.PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    const inTool = event.target instanceof Element && event.target.closest('[data-tl-image-crop], [data-tl-image-text-layer]');
    if (!inTool) event.currentTarget.focus({ preventScroll: true });
    if (!pannable) return;
    event.currentTarget.setPointerCapture(event.pointerId);
    drag.current = { pointer: event.pointerId, x: event.clientX, y: event.clientY, offsetX: view.offsetX, offsetY: view.offsetY };
    setDragging(true);
  };
  const onPointerMove = (event: React.PointerEvent) => {
    const start = drag.current;
    if (!start || start.pointer !== event.pointerId) return;
    setView((v) => panTo(v, start.offsetX + event.clientX - start.x, start.offsetY + event.clientY - start.y, layout));
  };
  const endDrag = (event: React.PointerEvent) => {
    if (drag.current?.pointer !== event.pointerId) return;
    drag.current = null;
    setDragging(false);
  };
  const onDoubleClick = () => {
    if (tool !== 'view' || !image) return;
    setView((v) => (v.mode === 'fit' ? actualView(layout) : fitView(layout)));
  };

  const { stage, frame } = layout;
  const cropping = tool === 'crop';
  const shift = !cropping && edits.crop ? edits.crop : { x: 0, y: 0 };
  const filter = adjustmentFilter(edits.adjustments);
  const box = { left: (frame.width - stage.width) / 2, top: (frame.height - stage.height) / 2 };

  return (
    <div
      ref={frameRef}
      data-tl-image-stage=""
      role="img"
      aria-label={props.name}
      tabIndex={0}
      onKeyDown={onKeyDown}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={endDrag}
      onPointerCancel={endDrag}
      onDoubleClick={onDoubleClick}
      className="group relative min-h-0 flex-1 touch-none overflow-hidden bg-ink outline-none select-none"
      style={{ cursor: dragging ? 'grabbing' : pannable ? 'grab' : undefined }}
    >
      {image && cropping && (
        <div
          data-tl-image-crop=""
          className="absolute"
          style={{
            left: (frame.width - image.width * view.zoom) / 2 + view.offsetX,
            top: (frame.height - image.height * view.zoom) / 2 + view.offsetY,
            width: image.width * view.zoom,
            height: image.height * view.zoom,
          }}
        >
          {props.crop}
        </div>
      )}
      {image && element && !cropping && (
        <div
          data-tl-image-box=""
          className="absolute overflow-hidden"
          style={{
            left: box.left,
            top: box.top,
            width: stage.width,
            height: stage.height,
            transform: `translate(${view.offsetX}px, ${view.offsetY}px) rotate(${edits.rotation}deg) scale(${view.zoom}) scaleX(${edits.flipX ? -1 : 1}) scaleY(${edits.flipY ? -1 : 1})`,
          }}
        >
          <div className="absolute" style={{ left: -shift.x, top: -shift.y, width: image.width, height: image.height }}>
            <PictureElement element={element} image={image} filter={filter} onNaturalSize={props.onNaturalSize} />
            {props.overlay}
          </div>
        </div>
      )}
      {props.children}
    </div>
  );
}
