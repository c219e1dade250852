// Where a link in a Markdown document leads. An in-page anchor scrolls; everything else is
// followed only with Ctrl (Cmd) held: a file beside the document opens in a tab, a web address
// as a web tab, and anything else goes to the system. What the document says never reaches a
// command as anything but data.
import { grantRelativeFile, normalizeLiveUrl, OPEN_URL_TAB_EVENT, openExternal, shortcutLabel } from '../../shell/services';

const SCHEME = /^[a-z][a-z0-9+.-]*:/i;

/** A target relative to the document: no scheme, and not absolute, protocol-relative, an anchor or a query. */
export function isRelativeTarget(target: string): boolean {
  const trimmed = target.trim();
  if (trimmed === '' || SCHEME.test(trimmed)) return false;
  return !(trimmed.startsWith('//') || trimmed.startsWith('/') || trimmed.startsWith('#') || trimmed.startsWith('?'));
}

/** Schemes an `href` in the page may carry; anything else (scripts, data) is left out of the DOM. */
const SAFE_SCHEMES = new Set(['http:', 'https:', 'mailto:', 'tel:']);

/** The `href` to put in the page for a document's link: the target, or "" when its scheme is not a safe one. */
export function safeHref(url: string): string {
  const match = SCHEME.exec(url.trim());
  return match && !SAFE_SCHEMES.has(match[0].toLowerCase()) ? '' : url;
}

export type LinkRoute =
  | { kind: 'anchor' }
  | { kind: 'relative'; rel: string }
  | { kind: 'web'; url: string }
  | { kind: 'external'; url: string };

/** How a Ctrl-click on `target` is followed; `canOpenFiles` when there is a document to resolve it against. */
export function routeLink(target: string, canOpenFiles: boolean): LinkRoute {
  if (target.startsWith('#')) return { kind: 'anchor' };
  if (isRelativeTarget(target)) {
    if (canOpenFiles) return { kind: 'relative', rel: target.trim() };
  }
  const web = normalizeLiveUrl(target);
  return web ? { kind: 'web', url: web } : { kind: 'external', url: target };
}

/** What links need of the document around them. */
export interface LinkContext {
  documentPath: string;
  onOpenPath?(path: string): void;
}

/** Follows `target` as a Ctrl-click does. A refused or missing file does nothing. */
export async function followLink(target: string, context: LinkContext | null): Promise<void> {
  const canOpenFiles = !!context && context.documentPath !== '' && !!context.onOpenPath;
  const route = routeLink(target, canOpenFiles);
  switch (route.kind) {
    case 'anchor':
      return;
    case 'relative': {
      const path = await grantRelativeFile(context!.documentPath, route.rel);
      if (path) context!.onOpenPath!(path);
      return;
    }
    case 'web':
      window.dispatchEvent(new CustomEvent(OPEN_URL_TAB_EVENT, { detail: route.url }));
      return;
    case 'external':
      try {
        await openExternal(route.url);
      } catch {
        // The system refused the address (a blocked scheme): nothing to open.
      }
  }
}

/** The tooltip of a link that needs Ctrl (Cmd) to be followed. */
export function followHint(): string {
  return shortcutLabel('Ctrl+Click to follow link');
}

/** Whether a click asks to follow a link: Ctrl or Cmd held. */
export function isFollowClick(event: MouseEvent): boolean {
  return event.ctrlKey || event.metaKey;
}
