// The crop frame over the whole picture, in the picture's own orientation so
// that the frame moves the way the pointer does. It works in percentages of
// the picture; the pane keeps the draft in picture pixels. Loaded the first
// time the crop tool opens.
import { useMemo } from 'react';
import ReactCrop, { type PercentCrop } from 'react-image-crop';
import 'react-image-crop/dist/ReactCrop.css';
import { fromPercent, toPercent } from './crop';
import type { Rect } from './edits';
import type { Size } from './geometry';

export interface CropToolProps {
  source: string;
  image: Size;
  draft: Rect | null;
  /** Width ÷ height, or null for a free crop. */
  aspect: number | null;
  /** The adjustments, as a CSS filter. */
  filter: string;
  onChange(rect: Rect): void;
}

const MIN_SIZE = 24;

export default function ImageCropTool({ source, image, draft, aspect, filter, onChange }: CropToolProps) {
  const crop = useMemo<PercentCrop | undefined>(() => (draft ? { unit: '%', ...toPercent(draft, image) } : undefined), [draft, image]);
  return (
    <ReactCrop
      crop={crop}
      aspect={aspect ?? undefined}
      keepSelection
      ruleOfThirds
      minWidth={MIN_SIZE}
      minHeight={MIN_SIZE}
      onChange={(_pixels, percent) => onChange(fromPercent(percent, image))}
      className="block! h-full w-full"
    >
      <img src={source} alt="" draggable={false} data-tl-image-crop-picture="" className="block h-auto w-full" style={{ filter }} />
    </ReactCrop>
  );
}
