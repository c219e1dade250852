// Following a link of the page: a web address opens a web tab, a file of the
// site is granted through the backend and shown in the pane (HTML) or opened
// as a tab (anything else); a file that cannot be found raises the prompt.
import { useRef } from 'react';
import {
  detectFormat,
  errorMessage,
  grantRelativeFile,
  normalizeLiveUrl,
  OPEN_URL_TAB_EVENT,
  openExternal,
  openFileDialog,
  toast,
  type OnOpenPath,
} from '../../shell/services';
import { classifyLink, cleanPath, decodedPath, dirOf, fragmentOf } from './links';
import type { NavigationAction } from './navigation';

export const UNRESOLVED_REASON = 'Tessel could not resolve that linked local file inside this site folder.';

/** The web address a target names explicitly (an http or https address, or "//host/…"); null otherwise. */
export function webAddress(target: string): string | null {
  const text = target.trim();
  if (/^https?:\/\//i.test(text)) return normalizeLiveUrl(text);
  if (text.startsWith('//')) return normalizeLiveUrl(`https:${text}`);
  return null;
}

export interface SiteLinkContext {
  entry: string;
  page: () => string;
  scrollY: () => number;
  dispatch(action: NavigationAction): void;
  onOpenPath: () => OnOpenPath;
}

export function useSiteLinks(context: SiteLinkContext) {
  const latest = useRef(context);
  latest.current = context;
  const cache = useRef(new Map<string, string>());
  const key = (page: string, href: string) => `${page}\n${cleanPath(href.trim())}`;

  const openResolved = (path: string, fragment: string, newTab: boolean) => {
    const { dispatch, scrollY, onOpenPath } = latest.current;
    if (detectFormat(path) === 'html' && !newTab) dispatch({ type: 'navigate', page: path, fragment, scrollY: scrollY() });
    else onOpenPath()(path, newTab ? { background: true } : undefined);
  };

  const grant = async (page: string, rel: string): Promise<string | null> => {
    const entry = latest.current.entry;
    const found = await grantRelativeFile(page, rel, entry);
    const decoded = found === null ? decodedPath(rel) : null;
    return found ?? (decoded === null ? null : grantRelativeFile(page, decoded, entry));
  };

  const follow = async (href: string, newTab: boolean): Promise<void> => {
    const action = classifyLink(href);
    if (action.kind === 'ignore') return;
    const page = latest.current.page();
    let rel: string;
    if (action.kind === 'outside') {
      const url = webAddress(action.target);
      if (url) {
        window.dispatchEvent(new CustomEvent(OPEN_URL_TAB_EVENT, { detail: newTab ? { url, background: true } : url }));
        return;
      }
      if (!action.target.startsWith('/')) {
        openExternal(action.target).catch((err: unknown) => toast(errorMessage(err), 'error'));
        return;
      }
      // A path from the site's root: the entry's folder.
      rel = `${dirOf(latest.current.entry)}${cleanPath(action.target)}`;
    } else {
      rel = action.path;
    }
    const known = cache.current.get(key(page, href));
    const path = known ?? (await grant(page, rel));
    if (path === null) {
      latest.current.dispatch({ type: 'block', prompt: { href: href.trim(), reason: UNRESOLVED_REASON } });
      return;
    }
    cache.current.set(key(page, href), path);
    openResolved(path, fragmentOf(href), newTab);
  };

  /** "Locate file…": the chosen file stands for the link from now on. */
  const locate = async (href: string): Promise<void> => {
    let path: string | null = null;
    try {
      path = await openFileDialog();
    } catch (err) {
      toast(errorMessage(err), 'error');
    }
    if (!path) return;
    cache.current.set(key(latest.current.page(), href), path);
    latest.current.dispatch({ type: 'dismiss' });
    openResolved(path, fragmentOf(href), false);
  };

  return { follow, locate };
}
