// The image pane: the picture fitted to its frame, zoom and pan, stepping
// through the folder, and edits kept as a record with undo and redo. The
// file's pixels change only when the workspace saves: then the record is
// exported through the save function registered here.
import { lazy, Suspense, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { ImageSaveFormat, ImageViewerProps } from '../../shell/services';
import { AdjustRow } from './AdjustRow';
import { ASPECTS, defaultCrop, ratioOf } from './crop';
import { CropRow } from './CropRow';
import { adjustmentFilter, isEdited, layerId, newTextLayer, removeLayer, rotate, updateLayer, type Rect, type TextLayer } from './edits';
import { loadSystemFonts, type SystemFonts } from './fonts';
import {
  actualView,
  fitView,
  frameCentre,
  INITIAL_VIEW,
  isPannable,
  relayout,
  ZOOM_STEP,
  zoomAbout,
  type Layout,
  type Size,
  type View,
} from './geometry';
import { IDLE_PAGER, pageWheel, siblingAt } from './paging';
import { usePrint } from './print';
import { exportImage } from './render';
import { SizeRow } from './SizeRow';
import { SiblingNav, SizeBadge } from './SiblingNav';
import { ResetQuestion } from './ResetQuestion';
import { Stage } from './Stage';
import { TextRow } from './TextRow';
import { Toolbar, type Tool } from './Toolbar';
import { useFrameSize } from './useFrameSize';
import { useHistory } from './useHistory';
import { usePaneKeys } from './usePaneKeys';
import { displaySourceOf, usePicture, type Picture } from './usePicture';
import { usePrefetch } from './usePrefetch';
import { useSiblings } from './useSiblings';
import { takeWarm } from './warm';

const ImageCropTool = lazy(() => import('./CropTool'));
const FabricTextOverlay = lazy(() => import('./TextOverlay'));

export const NO_IMAGE_DATA = 'No image data.';
export const CANNOT_SHOW = "This image can't be shown: its data could not be decoded.";

const NO_SIZE: Size = { width: 0, height: 0 };

function sameView(a: View, b: View): boolean {
  return a.zoom === b.zoom && a.offsetX === b.offsetX && a.offsetY === b.offsetY && a.mode === b.mode;
}

export default function ImageViewer({ doc, active, onChange, registerSave, onOpenSibling }: ImageViewerProps) {
  const displaySource = displaySourceOf(doc);
  const history = useHistory(onChange);
  const edits = history.history.current;
  const [tool, setTool] = useState<Tool>('view');
  const [cropDraft, setCropDraft] = useState<Rect | null>(null);
  const [aspect, setAspect] = useState(ASPECTS[0]!.label);
  const [selected, setSelected] = useState<string | null>(null);
  const [view, setView] = useState<View>(INITIAL_VIEW);
  const [image, setImage] = useState<Size | null>(null);
  const [systemFonts, setSystemFonts] = useState<SystemFonts>({ state: 'loading' });
  const [asking, setAsking] = useState(false);
  const frameRef = useRef<HTMLDivElement>(null);
  const frame = useFrameSize(frameRef);
  const frameNow = useRef(frame);
  frameNow.current = frame;
  const layers = useRef(0);

  // A new picture starts afresh: no edits, the view tool, fitted to the frame.
  const onReplace = useCallback(
    (next: Picture) => {
      history.clear();
      setTool('view');
      setCropDraft(null);
      setSelected(null);
      setAsking(false);
      setImage(next.size);
      setView(fitView({ stage: next.size ?? NO_SIZE, frame: frameNow.current, rotation: 0 }));
    },
    [history.clear], // eslint-disable-line react-hooks/exhaustive-deps
  );
  // Stepping shows the sibling decoded ahead, in the direction the user last went, when it is ready.
  const siblings = useSiblings(doc.path, typeof onOpenSibling === 'function');
  const heading = useRef<-1 | 1>(1);
  const prefetch = usePrefetch(image ? siblingAt(siblings.paths, siblings.index, heading.current) : null, active);
  // A picture decoded ahead (the next of the folder, or this one as its file opened) is taken over.
  const shown = usePicture(displaySource, onReplace, (source) => prefetch.take(doc.path, doc.fingerprint) ?? takeWarm(source));

  const cropping = tool === 'crop';
  const stage = !image ? NO_SIZE : !cropping && edits.crop ? { width: Math.max(1, edits.crop.width), height: Math.max(1, edits.crop.height) } : image;
  // The crop frame shows the picture in its own orientation: dragging moves it the way the pointer goes.
  const rotation = cropping ? 0 : edits.rotation;
  const layout: Layout = useMemo(() => ({ stage, frame, rotation }), [stage.width, stage.height, frame, rotation]); // eslint-disable-line react-hooks/exhaustive-deps
  const ready = image !== null && frame.width > 0 && frame.height > 0;
  const pannable = tool === 'view' && ready && isPannable(view, layout);

  // The stage, the frame or the turn changed: a fitted view fits again, any other stays within reach.
  useLayoutEffect(() => {
    setView((v) => {
      const next = relayout(v, layout);
      return sameView(next, v) ? v : next;
    });
  }, [layout]);

  const step = useCallback(
    (direction: -1 | 1) => {
      heading.current = direction;
      const target = siblingAt(siblings.paths, siblings.index, direction);
      if (target) onOpenSibling(doc.path, target);
    },
    [siblings, doc.path, onOpenSibling],
  );
  const pager = useRef(IDLE_PAGER);
  const onWheelPage = (delta: number): boolean => {
    const answer = pageWheel(pager.current, delta, performance.now(), { pannable, viewTool: tool === 'view', siblings: siblings.paths.length });
    pager.current = answer.pager;
    if (answer.step !== 0) step(answer.step);
    return answer.taken;
  };

  // Saving and printing export the picture that is shown, with the record that belongs to it.
  const exportSource = doc.content || shown?.source || null;
  useEffect(() => {
    if (exportSource === null) return;
    registerSave((format: ImageSaveFormat) => exportImage(exportSource, edits, format));
  }, [exportSource, edits, registerSave]);
  useEffect(() => () => registerSave(null), [registerSave]);
  // A picture that could not be decoded has nothing to print: the page prints as it is, with the error text.
  const failed = shown !== null && shown.element === null;
  usePrint(active, failed ? null : exportSource, edits);

  // ---------------------------------------------------------------------------
  // Tools

  const addLayer = () => {
    const id = layerId(Date.now(), ++layers.current);
    history.edit((e) => ({ ...e, text: [...e.text, newTextLayer(e, image, image ? stage : null, id)] }));
    setSelected(id);
  };

  const openTool = (next: Exclude<Tool, 'view'>) => {
    if (tool === next) {
      closeTool();
      return;
    }
    setCropDraft(next === 'crop' && image ? (edits.crop ?? defaultCrop(image, ratioOf(aspect))) : null);
    if (next !== 'text') setSelected(null);
    if (next === 'text') {
      void loadSystemFonts().then(
        (families) => setSystemFonts({ state: 'ready', families }),
        () => setSystemFonts({ state: 'failed' }),
      );
      if (edits.text.length === 0) addLayer();
    }
    setTool(next);
  };

  function closeTool() {
    setTool('view');
    setCropDraft(null);
    setSelected(null);
  }

  const changeLayer = (id: string, change: Partial<TextLayer>) => history.edit((e) => updateLayer(e, id, change));
  const deleteLayer = (id: string) => {
    history.edit((e) => removeLayer(e, id));
    setSelected(null);
  };

  const reset = () => {
    history.reset();
    closeTool();
    setView(fitView({ stage: image ?? NO_SIZE, frame, rotation: 0 }));
  };

  usePaneKeys(active, { tool, pannable, selected, onStep: step, onDelete: deleteLayer });

  if (displaySource === null) {
    return <div className="flex h-full items-center justify-center text-[13px] text-muted">{NO_IMAGE_DATA}</div>;
  }

  const selectedLayer = edits.text.find((layer) => layer.id === selected) ?? null;
  const filter = adjustmentFilter(edits.adjustments);
  const showOverlay = image !== null && !cropping && (edits.text.length > 0 || tool === 'text');

  return (
    <div data-tl-image-viewer="" className="flex h-full min-h-0 flex-col">
      <Toolbar
        ready={ready}
        zoom={view.zoom}
        mode={view.mode}
        tool={tool}
        flipX={edits.flipX}
        flipY={edits.flipY}
        edited={isEdited(edits)}
        canUndo={history.history.undo.length > 0}
        canRedo={history.history.redo.length > 0}
        onFit={() => setView(fitView(layout))}
        onActual={() => setView(actualView(layout))}
        onZoom={(percent) => setView((v) => zoomAbout(v, percent / 100, frameCentre(frame), layout))}
        onZoomStep={(direction) => setView((v) => zoomAbout(v, direction > 0 ? v.zoom * ZOOM_STEP : v.zoom / ZOOM_STEP, frameCentre(frame), layout))}
        onTool={openTool}
        onRotate={(delta) => history.edit((e) => ({ ...e, rotation: rotate(e.rotation, delta) }))}
        onFlip={(axis) => history.edit((e) => (axis === 'x' ? { ...e, flipX: !e.flipX } : { ...e, flipY: !e.flipY }))}
        onUndo={history.undo}
        onRedo={history.redo}
        onReset={() => (isEdited(edits) ? setAsking(true) : reset())}
      />
      {ready && tool === 'crop' && (
        <CropRow
          aspect={aspect}
          onAspect={(label) => {
            setAspect(label);
            setCropDraft(defaultCrop(image, ratioOf(label)));
          }}
          onApply={() => {
            const draft = cropDraft;
            if (draft) history.edit((e) => ({ ...e, crop: draft }));
            closeTool();
          }}
          onCancel={closeTool}
          onClear={() => {
            history.edit((e) => ({ ...e, crop: null }));
            closeTool();
          }}
        />
      )}
      {ready && tool === 'adjust' && (
        <AdjustRow adjustments={edits.adjustments} onAdjust={(key, value) => history.edit((e) => ({ ...e, adjustments: { ...e.adjustments, [key]: value } }))} />
      )}
      {ready && tool === 'text' && (
        <TextRow
          layer={selectedLayer}
          systemFonts={systemFonts}
          onChange={(change) => selectedLayer && changeLayer(selectedLayer.id, change)}
          onAdd={addLayer}
          onDelete={() => selectedLayer && deleteLayer(selectedLayer.id)}
        />
      )}
      {ready && tool === 'resize' && <SizeRow resize={edits.resize} onResize={(resize) => history.edit((e) => ({ ...e, resize }))} />}
      <Stage
        name={doc.displayName}
        frameRef={frameRef}
        element={ready ? (shown?.element ?? null) : null}
        image={ready ? image : null}
        layout={layout}
        view={view}
        setView={setView}
        edits={edits}
        tool={tool}
        pannable={pannable}
        onWheelPage={onWheelPage}
        onNaturalSize={(size) => {
          setImage(size);
          setView(fitView({ stage: size, frame, rotation: edits.rotation }));
        }}
        crop={
          ready && cropping && shown ? (
            <Suspense fallback={null}>
              <ImageCropTool source={shown.source} image={image} draft={cropDraft} aspect={ratioOf(aspect)} filter={filter} onChange={setCropDraft} />
            </Suspense>
          ) : null
        }
        overlay={
          showOverlay ? (
            <Suspense fallback={null}>
              <FabricTextOverlay
                size={image}
                layers={edits.text}
                editable={tool === 'text'}
                selected={selected}
                placement={{ rotation: edits.rotation, flipX: edits.flipX, flipY: edits.flipY, zoom: view.zoom }}
                onSelect={setSelected}
                onChange={changeLayer}
              />
            </Suspense>
          ) : null
        }
      >
        {failed && (
          <div data-tl-image-error="" role="alert" className="absolute inset-0 flex items-center justify-center p-6 text-center text-[13px] text-muted">
            {CANNOT_SHOW}
          </div>
        )}
        {ready && !failed && <SizeBadge width={stage.width} height={stage.height} />}
        <SiblingNav siblings={siblings} onStep={step} />
      </Stage>
      {asking && (
        <ResetQuestion
          onCancel={() => setAsking(false)}
          onReset={() => {
            setAsking(false);
            reset();
          }}
        />
      )}
    </div>
  );
}
