// The laid-out pages the library paints (`.layout-page`, each with content,
// header and footer areas): which are blank, and the markup that prints them.

/** What counts as something on a page besides text. */
const VISIBLE = 'img, svg, canvas, table, hr';

/** Whether a laid-out page shows nothing: no text and no picture, drawing, table or rule anywhere on it. */
export function isBlankPage(page: Element): boolean {
  return (page.textContent ?? '').trim() === '' && page.querySelector(VISIBLE) === null;
}

export function layoutPages(root: ParentNode): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>('.layout-page')];
}

/** The element holding the laid-out pages: the library's pages container, else what holds the first page, else `host`. */
export function pagesContainer(host: HTMLElement): HTMLElement {
  return (
    host.querySelector<HTMLElement>('.paged-editor__pages') ??
    host.querySelector<HTMLElement>('[class*="paged-editor"]') ??
    host.querySelector('.layout-page')?.parentElement ??
    host
  );
}

/**
 * The markup that prints the pages under `host` as they are laid out: trailing
 * blank pages dropped (one page always stays), no shadows or gaps, each page
 * kept whole on its own sheet. Null when nothing is laid out.
 */
export function printMarkup(host: HTMLElement): string | null {
  const copy = pagesContainer(host).cloneNode(true) as HTMLElement;
  const pages = layoutPages(copy);
  if (pages.length === 0) return null;
  while (pages.length > 1 && isBlankPage(pages[pages.length - 1]!)) pages.pop()!.remove();
  copy.style.cssText = 'display:block;margin:0;padding:0;gap:0;transform:none;background:#fff;';
  pages.forEach((page, index) => {
    page.style.boxShadow = 'none';
    page.style.margin = '0';
    page.style.breakInside = 'avoid';
    page.style.setProperty('page-break-inside', 'avoid');
    const last = index === pages.length - 1;
    page.style.breakAfter = last ? 'auto' : 'page';
    page.style.setProperty('page-break-after', last ? 'auto' : 'always');
  });
  return copy.outerHTML;
}
