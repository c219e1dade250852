// Every fragment a library produces (highlighted code, typeset math, diagrams) passes the HTML
// sanitiser before it reaches the page.
import DOMPurify from 'dompurify';

/** The sanitiser's default settings: markup without scripts, handlers or unsafe links. */
export function sanitizeHtml(html: string): string {
  return DOMPurify.sanitize(html);
}

/** An SVG drawing with its style sheet, limited to the SVG and SVG-filter vocabularies. */
export function sanitizeSvg(svg: string): string {
  return DOMPurify.sanitize(svg, { USE_PROFILES: { svg: true, svgFilters: true }, ADD_TAGS: ['style'] });
}
