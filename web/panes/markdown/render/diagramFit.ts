// Fitting a drawn diagram to its drawing: the SVG's view box and size become the bounds of what
// it draws, with a margin, so nothing is cut off and nothing is shrunk to the column.

export const DIAGRAM_MARGIN_PX = 18;
const LIMIT = 100_000;

const warned = new WeakSet<SVGSVGElement>();

/** The bounds of the drawing, or null when they cannot be measured. */
function measure(svg: SVGSVGElement): { x: number; y: number; width: number; height: number } | null {
  try {
    const box = svg.getBBox();
    return box.width > 0 && box.height > 0 ? box : null;
  } catch {
    return null;
  }
}

/** The SVG's own view box when it is four sane numbers. */
export function ownViewBox(svg: SVGSVGElement): [number, number, number, number] | null {
  const parts = (svg.getAttribute('viewBox') ?? '').trim().split(/[\s,]+/).map(Number);
  if (parts.length !== 4 || !parts.every((n) => Number.isFinite(n) && Math.abs(n) <= LIMIT)) return null;
  const [, , width, height] = parts;
  return width > 0 && height > 0 ? (parts as [number, number, number, number]) : null;
}

function apply(svg: SVGSVGElement, x: number, y: number, width: number, height: number, layout: string): void {
  svg.setAttribute('viewBox', `${x} ${y} ${width} ${height}`);
  svg.setAttribute('width', String(width));
  svg.setAttribute('height', String(height));
  svg.setAttribute('preserveAspectRatio', 'xMidYMid meet');
  svg.setAttribute('data-tl-mermaid-layout', layout);
}

export function fitDiagram(svg: SVGSVGElement): void {
  svg.style.maxWidth = 'none';
  svg.style.overflow = 'visible';
  const box = measure(svg);
  if (box) {
    const grow = (value: number) => Math.ceil(value + 2 * DIAGRAM_MARGIN_PX);
    apply(svg, Math.floor(box.x - DIAGRAM_MARGIN_PX), Math.floor(box.y - DIAGRAM_MARGIN_PX), grow(box.width), grow(box.height), 'measured');
    return;
  }
  const own = ownViewBox(svg);
  if (own) {
    apply(svg, ...own, 'fallback');
    return;
  }
  svg.setAttribute('data-tl-mermaid-layout', 'unmeasured');
  if (!warned.has(svg) && !svg.hasAttribute('data-tl-mermaid-warned')) {
    warned.add(svg);
    svg.setAttribute('data-tl-mermaid-warned', '');
    console.warn('Tessel could not measure Mermaid SVG bounds; leaving sanitized SVG dimensions intact.');
  }
}
