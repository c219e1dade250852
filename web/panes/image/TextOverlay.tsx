// The text layers over the picture, drawn by Fabric.js on a transparent canvas
// of the picture's own size. In the text tool the boxes can be picked, moved,
// turned, scaled and typed into; otherwise they only show. Loaded the first
// time a picture has text or the text tool opens.
import { Canvas, cache, Point, Textbox, type TPointerEvent } from 'fabric';
import { useEffect, useLayoutEffect, useRef } from 'react';
import { canvasFont, layerFontStack } from './fonts';
import { MIN_LAYER_SIZE, MIN_LAYER_WIDTH, type TextLayer } from './edits';
import { clamp, type Rotation, type Size } from './geometry';

/** How the overlay is turned, flipped and scaled on screen, so that a pointer lands where it points. */
export interface Placement {
  rotation: Rotation;
  flipX: boolean;
  flipY: boolean;
  zoom: number;
}

export interface TextOverlayProps {
  size: Size;
  layers: readonly TextLayer[];
  editable: boolean;
  selected: string | null;
  placement: Placement;
  onSelect(id: string | null): void;
  onChange(id: string, change: Partial<TextLayer>): void;
}

const ACCENT = '#d9803f';
const HANDLE_STROKE = '#0f0f0e';

type LayerBox = Textbox & { layerId?: string };

function boxProps(layer: TextLayer, size: Size, editable: boolean) {
  return {
    text: layer.text,
    left: layer.x * size.width,
    top: layer.y * size.height,
    width: Math.max(MIN_LAYER_WIDTH, layer.width),
    fontSize: Math.max(MIN_LAYER_SIZE, layer.size),
    fontWeight: layer.bold ? 700 : 400,
    fontFamily: layerFontStack(layer.fontFamily),
    fill: layer.color,
    angle: layer.angle,
    selectable: editable,
    evented: editable,
    editable,
  };
}

function makeBox(layer: TextLayer, size: Size, editable: boolean): LayerBox {
  const box: LayerBox = new Textbox(layer.text, {
    ...boxProps(layer, size, editable),
    originX: 'center',
    originY: 'center',
    textAlign: 'center',
    borderColor: ACCENT,
    cornerColor: ACCENT,
    cornerStrokeColor: HANDLE_STROKE,
    cornerSize: 10,
    padding: 4,
    transparentCorners: false,
    lockScalingFlip: true,
  });
  box.layerId = layer.id;
  return box;
}

/** What the box says of its layer, its scale folded into its width and font size. */
function layerOf(box: LayerBox, size: Size): Partial<TextLayer> {
  const width = Math.max(MIN_LAYER_WIDTH, box.width * box.scaleX);
  const fontSize = Math.max(MIN_LAYER_SIZE, box.fontSize * box.scaleY);
  box.set({ width, fontSize, scaleX: 1, scaleY: 1 });
  box.setCoords();
  return {
    text: box.text,
    x: clamp(box.left / size.width, 0, 1),
    y: clamp(box.top / size.height, 0, 1),
    width,
    size: fontSize,
    color: typeof box.fill === 'string' ? box.fill : '#ffffff',
    bold: box.fontWeight !== 400 && box.fontWeight !== 'normal' && box.fontWeight !== '400',
    angle: box.angle,
  };
}

/**
 * The canvas point under a pointer. The overlay sits in a box that CSS turns, flips and scales,
 * which Fabric's own reckoning (the bounding box, scaled) does not undo: the pointer is taken
 * relative to the canvas centre on screen and sent back through the inverse transform.
 */
function pointerOnCanvas(event: TPointerEvent, element: HTMLCanvasElement, size: Size, placement: Placement): Point {
  const touch = 'touches' in event ? (event.touches[0] ?? event.changedTouches[0]) : undefined;
  const { clientX, clientY } = touch ?? (event as MouseEvent);
  const bounds = element.getBoundingClientRect();
  const dx = clientX - (bounds.left + bounds.width / 2);
  const dy = clientY - (bounds.top + bounds.height / 2);
  const turn = (-placement.rotation * Math.PI) / 180;
  const cos = Math.round(Math.cos(turn));
  const sin = Math.round(Math.sin(turn));
  const x = (dx * cos - dy * sin) / (placement.zoom * (placement.flipX ? -1 : 1));
  const y = (dx * sin + dy * cos) / (placement.zoom * (placement.flipY ? -1 : 1));
  return new Point(x + size.width / 2, y + size.height / 2);
}

export default function FabricTextOverlay({ size, layers, editable, selected, placement, onSelect, onChange }: TextOverlayProps) {
  const host = useRef<HTMLDivElement>(null);
  const fabric = useRef<Canvas | null>(null);
  // Changes that come from the record are applied without being told back.
  const applying = useRef(false);
  const latest = useRef({ placement, onSelect, onChange, size });
  latest.current = { placement, onSelect, onChange, size };

  useLayoutEffect(() => {
    const element = document.createElement('canvas');
    host.current!.appendChild(element);
    const canvas = new Canvas(element, {
      width: size.width,
      height: size.height,
      enableRetinaScaling: false,
      preserveObjectStacking: true,
      selection: false,
      renderOnAddRemove: false,
    });
    const pointer = (event: TPointerEvent) => pointerOnCanvas(event, canvas.upperCanvasEl, latest.current.size, latest.current.placement);
    Object.assign(canvas, { getViewportPoint: pointer, getScenePoint: pointer });
    const picked = () => {
      if (applying.current) return;
      const active = canvas.getActiveObject() as LayerBox | undefined;
      latest.current.onSelect(active?.layerId ?? null);
    };
    const changed = ({ target }: { target?: unknown }) => {
      const box = target as LayerBox | undefined;
      if (applying.current || !box?.layerId) return;
      latest.current.onChange(box.layerId, layerOf(box, latest.current.size));
    };
    canvas.on('selection:created', picked);
    canvas.on('selection:updated', picked);
    canvas.on('selection:cleared', picked);
    canvas.on('object:modified', changed);
    canvas.on('text:changed', changed);
    fabric.current = canvas;
    return () => {
      fabric.current = null;
      void canvas.dispose().finally(() => element.remove());
    };
  }, [size.width, size.height]);

  // The boxes follow the record: new layers get a box, changed ones are updated, gone ones removed.
  useEffect(() => {
    const canvas = fabric.current;
    if (!canvas) return;
    applying.current = true;
    try {
      const boxes = new Map((canvas.getObjects() as LayerBox[]).map((box) => [box.layerId, box]));
      layers.forEach((layer, index) => {
        let box = boxes.get(layer.id);
        if (!box) {
          box = makeBox(layer, size, editable);
          canvas.add(box);
        } else {
          const props = boxProps(layer, size, editable);
          // Typing into a box already changed its text; setting it again would move the caret.
          if (box.isEditing && box.text === props.text) delete (props as Partial<typeof props>).text;
          box.set(props);
          box.setCoords();
        }
        boxes.delete(layer.id);
        canvas.moveObjectTo(box, index);
      });
      for (const gone of boxes.values()) canvas.remove(gone);
      const active = canvas.getActiveObject() as LayerBox | undefined;
      const wanted = editable && selected ? (canvas.getObjects() as LayerBox[]).find((box) => box.layerId === selected) : undefined;
      if (wanted && active !== wanted) canvas.setActiveObject(wanted);
      else if (!wanted && active) {
        if (active.isEditing) active.exitEditing();
        canvas.discardActiveObject();
      }
      canvas.requestRenderAll();
    } finally {
      applying.current = false;
    }
  }, [layers, editable, selected, size]);

  // A face that was not loaded yet when a box was measured: measure again once it is.
  useEffect(() => {
    const fonts = document.fonts as FontFaceSet | undefined;
    if (!fonts) return;
    let current = true;
    const faces = new Set(layers.map((layer) => canvasFont(layer)));
    for (const face of faces) {
      if (fonts.check(face)) continue;
      void fonts.load(face).then(
        () => {
          const canvas = fabric.current;
          if (!current || !canvas) return;
          cache.clearFontCache();
          for (const box of canvas.getObjects() as LayerBox[]) {
            box.initDimensions();
            box.setCoords();
          }
          canvas.requestRenderAll();
        },
        () => {},
      );
    }
    return () => {
      current = false;
    };
  }, [layers]);

  return (
    <div
      ref={host}
      data-tl-image-text-layer=""
      className="absolute left-0 top-0"
      style={{ width: size.width, height: size.height, pointerEvents: editable ? 'auto' : 'none' }}
    />
  );
}
