// Links in rendered Markdown: an anchor scrolls within the document; any other link needs Ctrl
// (Cmd) held to be followed, and a plain click does nothing.
import { followHint, followLink, isFollowClick, safeHref, type LinkContext } from '../links';
import { h } from './dom';

/** Scrolls to the element with `id` inside the editor around `from` (or the page), if there is one. */
export function scrollToAnchor(from: Element, id: string): void {
  const root = from.closest('[data-tl-markdown-root]') ?? from.ownerDocument;
  const target = [...root.querySelectorAll('[id]')].find((element) => element.id === id);
  if (target) {
    target.scrollIntoView({ block: 'start' });
    return;
  }
  root.dispatchEvent(new CustomEvent('tl-md-anchor', { detail: id, bubbles: true }));
}

/** The id an in-page link points at. */
export function anchorId(url: string): string {
  try {
    return decodeURIComponent(url.slice(1));
  } catch {
    return url.slice(1);
  }
}

export function linkView(url: string, title: string | null | undefined, context: LinkContext | null): HTMLAnchorElement {
  const anchor = url.startsWith('#');
  const link = h('a', { href: anchor ? url : safeHref(url), title: anchor ? (title ?? null) : title ? `${title}\n${followHint()}` : followHint(), rel: 'noreferrer' });
  link.addEventListener('click', (event) => {
    event.preventDefault();
    if (anchor) {
      scrollToAnchor(link, anchorId(url));
      return;
    }
    if (isFollowClick(event)) void followLink(url, context);
  });
  return link;
}
