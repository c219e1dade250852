// Targets written in a page (links, sources, style sheet references) and how
// they read: relative to the page or not, their clean path and directory, and
// what following one means.

const SCHEME = /^[a-z][a-z0-9+.-]*:/i;

/** A target inside the site, named relative to the page: no scheme and no leading "//", "/", "#" or "?". */
export function isRelativeTarget(target: string): boolean {
  const text = target.trim();
  if (text === '' || SCHEME.test(text)) return false;
  return !(text.startsWith('/') || text.startsWith('#') || text.startsWith('?'));
}

/** The target cut at its first "?" or "#". */
export function cleanPath(target: string): string {
  const cut = target.search(/[?#]/);
  return cut < 0 ? target : target.slice(0, cut);
}

/** The clean path's directory: everything before its last "/", or "" when there is none. */
export function dirOf(target: string): string {
  const path = cleanPath(target);
  const slash = path.lastIndexOf('/');
  return slash < 0 ? '' : path.slice(0, slash);
}

/** "<directory>/<clean target>", or the clean target alone when the directory is empty. */
export function joinPath(directory: string, target: string): string {
  const path = cleanPath(target);
  return directory === '' ? path : `${directory}/${path}`;
}

/** The part after the first "#", URL-decoded where it decodes; "" when there is none. */
export function fragmentOf(target: string): string {
  const hash = target.indexOf('#');
  if (hash < 0) return '';
  const raw = target.slice(hash + 1);
  try {
    return decodeURIComponent(raw);
  } catch {
    return raw;
  }
}

/** A percent-escaped path as a file name ("my%20file.png" → "my file.png"); null when it has no escapes or they do not decode. */
export function decodedPath(path: string): string | null {
  if (!path.includes('%')) return null;
  try {
    const decoded = decodeURIComponent(path);
    return decoded === path ? null : decoded;
  } catch {
    return null;
  }
}

/** What following a target means: nothing, a file of the site, or an address outside it. */
export type LinkAction = { kind: 'ignore' } | { kind: 'relative'; path: string; fragment: string } | { kind: 'outside'; target: string };

export function classifyLink(href: string): LinkAction {
  const target = href.trim();
  if (target === '' || target.startsWith('#')) return { kind: 'ignore' };
  if (isRelativeTarget(target)) return { kind: 'relative', path: cleanPath(target), fragment: fragmentOf(target) };
  return { kind: 'outside', target };
}

/** The last name of a path. */
export function fileNameOf(path: string): string {
  const clean = cleanPath(path);
  return clean.slice(clean.lastIndexOf('/') + 1);
}
