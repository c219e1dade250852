// Links clicked in the preview: web addresses open as web tabs (or in the desktop's handler when
// they are no http address), files beside the document are granted by the backend and opened as
// tabs — another MDX file, or any file asked for in a new tab, behind the current one.
import { detectFormat, errorMessage, grantRelativeFile, logEvent, normalizeLiveUrl, OPEN_URL_TAB_EVENT, openExternal, toast, type OnOpenPath } from '../../shell/services';
import { cleanPath, decodedPath } from '../html/links';

export type LinkAction = { kind: 'ignore' } | { kind: 'web'; url: string } | { kind: 'external'; target: string } | { kind: 'file'; target: string };

const WITH_AUTHORITY = /^[a-z][a-z0-9+.-]*:\/\//i;

export function classifyLink(href: string): LinkAction {
  const target = href.trim();
  if (target === '' || target.startsWith('#')) return { kind: 'ignore' };
  if (WITH_AUTHORITY.test(target) || target.startsWith('//')) {
    const url = normalizeLiveUrl(target.startsWith('//') ? `https:${target}` : target);
    return url ? { kind: 'web', url } : { kind: 'external', target };
  }
  return { kind: 'file', target };
}

export interface LinkContext {
  documentPath: string;
  onOpenPath: OnOpenPath;
  onImportGranted(entryPath: string, grantedPath: string): void;
}

/** The file a link names, granted inside the document's folder: as written, else with its escapes decoded. */
async function grantLinked(documentPath: string, target: string): Promise<string | null> {
  const path = cleanPath(target);
  if (path === '') return null;
  const found = await grantRelativeFile(documentPath, path, documentPath);
  const decoded = found === null ? decodedPath(path) : null;
  return found ?? (decoded === null ? null : grantRelativeFile(documentPath, decoded, documentPath));
}

export async function followLink(href: string, newTab: boolean, { documentPath, onOpenPath, onImportGranted }: LinkContext): Promise<void> {
  const action = classifyLink(href);
  switch (action.kind) {
    case 'ignore':
      return;
    case 'web':
      window.dispatchEvent(new CustomEvent(OPEN_URL_TAB_EVENT, { detail: newTab ? { url: action.url, background: true } : action.url }));
      return;
    case 'external':
      openExternal(action.target).catch((err: unknown) => toast(errorMessage(err), 'error'));
      return;
    case 'file': {
      const path = await grantLinked(documentPath, action.target);
      if (path === null) {
        logEvent('mdx:link-blocked', action.target);
        return;
      }
      onImportGranted(documentPath, path);
      if (newTab || detectFormat(path) === 'mdx') onOpenPath(path, { background: true });
      else onOpenPath(path);
    }
  }
}
