// Stepping through the folder on screen: round buttons at the edges, shown on
// hover or focus, and where the picture stands among its siblings.
import type { Siblings } from './useSiblings';

const edgeButton =
  'tl-focus absolute top-1/2 z-10 flex h-10 w-10 -translate-y-1/2 items-center justify-center rounded-full bg-[rgb(0_0_0/0.5)] text-[20px] leading-none text-white opacity-0 transition-opacity group-hover:opacity-100 focus-visible:opacity-100 disabled:cursor-default disabled:group-hover:opacity-30';

export function SiblingNav({ siblings, onStep }: { siblings: Siblings; onStep(direction: -1 | 1): void }) {
  const { paths, index } = siblings;
  if (paths.length < 2) return null;
  return (
    <>
      <button
        type="button"
        aria-label="Previous image"
        title="Previous image"
        disabled={index <= 0}
        onPointerDown={(event) => event.stopPropagation()}
        onDoubleClick={(event) => event.stopPropagation()}
        onClick={() => onStep(-1)}
        className={`${edgeButton} left-3`}
      >
        ‹
      </button>
      <button
        type="button"
        aria-label="Next image"
        title="Next image"
        disabled={index < 0 || index >= paths.length - 1}
        onPointerDown={(event) => event.stopPropagation()}
        onDoubleClick={(event) => event.stopPropagation()}
        onClick={() => onStep(1)}
        className={`${edgeButton} right-3`}
      >
        ›
      </button>
      {index >= 0 && (
        <div data-tl-image-position="" className="pointer-events-none absolute bottom-3 left-1/2 -translate-x-1/2 rounded-full bg-[rgb(0_0_0/0.55)] px-2.5 py-0.5 text-[11.5px] text-white tabular-nums">
          {index + 1} / {paths.length}
        </div>
      )}
    </>
  );
}

export function SizeBadge({ width, height }: { width: number; height: number }) {
  return (
    <div data-tl-image-size="" className="pointer-events-none absolute bottom-3 left-3 rounded-md bg-[rgb(0_0_0/0.55)] px-2 py-0.5 text-[11.5px] text-white tabular-nums">
      {width} × {height}
    </div>
  );
}
