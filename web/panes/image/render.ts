// Export: the picture drawn with its edits onto a canvas and encoded. This is
// the only place the pane touches pixels; the screen shows the same edits with
// CSS transforms and filters (the canvas has no filter of its own here: the
// adjustments are computed on the drawn pixels).
import { canvasToBytes, imageMime, type ImageSaveFormat } from '../../shell/services';
import { isBlank, type Edits, type TextLayer } from './edits';
import { adjusts, applyAdjustments } from './filter';
import { canvasFont, layerFontSize } from './fonts';
import { EXPORT_CANVAS_FAILED, EXPORT_LOAD_FAILED, LINE_HEIGHT, OUTLINE, outlineWidth, planExport, wrapLines } from './output';

export interface Exported {
  buffer: Uint8Array;
  extension: ImageSaveFormat;
  mime: string;
}

async function loadImage(source: string): Promise<HTMLImageElement> {
  const image = new Image();
  image.crossOrigin = 'anonymous';
  image.src = source;
  try {
    await image.decode();
  } catch {
    throw new Error(EXPORT_LOAD_FAILED);
  }
  return image;
}

/** Waits until the faces of the layers are loaded; a face that fails to load is drawn with the fallback. */
async function fontsReady(layers: readonly TextLayer[]): Promise<void> {
  const fonts = document.fonts as FontFaceSet | undefined;
  if (!fonts) return;
  await Promise.allSettled(layers.map((layer) => fonts.load(canvasFont(layer), layer.text)));
}

function drawLayer(context: CanvasRenderingContext2D, layer: TextLayer, offset: { x: number; y: number }): void {
  const size = layerFontSize(layer.size);
  context.save();
  context.translate(offset.x, offset.y);
  context.rotate((layer.angle * Math.PI) / 180);
  context.font = canvasFont(layer);
  context.textAlign = 'center';
  context.textBaseline = 'middle';
  context.lineJoin = 'round';
  const lines = wrapLines(layer.text, layer.width, size, (line) => context.measureText(line).width);
  const lineHeight = size * LINE_HEIGHT;
  const top = (-(lines.length - 1) * lineHeight) / 2;
  lines.forEach((line, i) => {
    const y = top + i * lineHeight;
    context.lineWidth = outlineWidth(size);
    context.strokeStyle = OUTLINE;
    context.strokeText(line, 0, y);
    context.fillStyle = layer.color;
    context.fillText(line, 0, y);
  });
  context.restore();
}

/** Draws `source` with `edits` and encodes it as `format` (quality 0.92 where the format has one). */
export async function exportImage(source: string, edits: Edits, format: ImageSaveFormat): Promise<Exported> {
  const image = await loadImage(source);
  const natural = { width: Math.max(1, image.naturalWidth), height: Math.max(1, image.naturalHeight) };
  const plan = planExport(edits, natural);
  const canvas = document.createElement('canvas');
  canvas.width = plan.width;
  canvas.height = plan.height;
  const context = canvas.getContext('2d');
  if (!context) throw new Error(EXPORT_CANVAS_FAILED);
  const layers = edits.text.filter((layer) => !isBlank(layer));
  try {
    await fontsReady(layers);
    const { source: rect, factor } = plan;
    context.translate(plan.width / 2, plan.height / 2);
    context.rotate((edits.rotation * Math.PI) / 180);
    context.scale(edits.flipX ? -factor : factor, edits.flipY ? -factor : factor);
    context.drawImage(image, rect.x, rect.y, rect.width, rect.height, -rect.width / 2, -rect.height / 2, rect.width, rect.height);
    if (adjusts(edits.adjustments)) {
      // The picture alone covers the canvas now: the adjustments go on its pixels, the text comes after.
      const pixels = context.getImageData(0, 0, plan.width, plan.height);
      applyAdjustments(pixels, edits.adjustments, factor);
      context.putImageData(pixels, 0, 0);
    }
    for (const layer of layers) {
      drawLayer(context, layer, {
        x: layer.x * natural.width - rect.x - rect.width / 2,
        y: layer.y * natural.height - rect.y - rect.height / 2,
      });
    }
    const buffer = await canvasToBytes(canvas, format);
    return { buffer, extension: format, mime: imageMime(format) };
  } finally {
    // A large canvas holds its pixels until it is collected: give them back now.
    canvas.width = 0;
    canvas.height = 0;
  }
}
