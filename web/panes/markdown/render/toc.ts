// The table of contents: one link per heading of the document, indented by depth.
import type { SourceHeading } from './context';
import { h } from './dom';
import { scrollToAnchor } from './link';

/** The indent of a heading's entry. */
export const TOC_INDENT_PX = 12;

export function tocView(headings: readonly SourceHeading[]): HTMLElement | null {
  if (headings.length === 0) return null;
  return h(
    'nav',
    { class: 'tl-md-toc', 'data-tl-toc-marker': '' },
    h('div', { class: 'tl-md-toc-caption' }, 'Table of contents'),
    h(
      'ol',
      null,
      ...headings.map((heading) => {
        const link = h('a', { href: `#${heading.id}` }, heading.text);
        link.addEventListener('click', (event) => {
          event.preventDefault();
          scrollToAnchor(link, heading.id);
        });
        return h('li', { style: `margin-left: ${(heading.depth - 1) * TOC_INDENT_PX}px` }, link);
      }),
    ),
  );
}
