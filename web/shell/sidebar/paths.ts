// The path forms the tab menu copies: file name, folder, breadcrumbs, and the
// path relative to the folder all open files share. Paths of either system
// style (`/` or `\`) are handled alike.

const SEPARATOR = /[\\/]/;

/** The text after the last separator. */
export function fileName(path: string): string {
  return path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
}

/** The text before the last separator; empty when that separator is the first character or there is none. */
export function folderPath(path: string): string {
  const last = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return last <= 0 ? '' : path.slice(0, last);
}

/** The non-empty segments joined by " > ". */
export function breadcrumbs(path: string): string {
  return segments(path).join(' > ');
}

function segments(path: string): string[] {
  return path.split(SEPARATOR).filter((part) => part !== '');
}

function separatorOf(path: string): string {
  return path.includes('\\') && !path.includes('/') ? '\\' : '/';
}

/** The number of leading folder segments all the files' folders share, compared case-insensitively. */
function sharedDepth(files: readonly string[]): number {
  const folders = files.map((file) => segments(folderPath(file)));
  const [first, ...rest] = folders;
  if (!first) return 0;
  let depth = 0;
  while (
    depth < first.length &&
    rest.every((folder) => depth < folder.length && folder[depth]!.toLowerCase() === first[depth]!.toLowerCase())
  ) {
    depth += 1;
  }
  return depth;
}

/**
 * The folder the open local files have in common, written with the first
 * file's separator (and its leading separator when it has one); with a single
 * file, that file's folder. Empty when they share nothing.
 */
export function commonFolder(files: readonly string[]): string {
  const first = files[0];
  if (first === undefined) return '';
  if (files.length < 2) return folderPath(first);
  const depth = sharedDepth(files);
  if (depth === 0) return '';
  const sep = separatorOf(first);
  const lead = SEPARATOR.test(first.charAt(0)) ? sep : '';
  return lead + segments(folderPath(first)).slice(0, depth).join(sep);
}

/** `path` relative to the common folder of `openFiles`; its file name when they share no folder. */
export function relativePath(path: string, openFiles: readonly string[]): string {
  const files = openFiles.includes(path) ? openFiles : [...openFiles, path];
  const depth = files.length < 2 ? segments(folderPath(path)).length : sharedDepth(files);
  if (depth === 0) return fileName(path);
  const rest = segments(path).slice(depth).join(separatorOf(path));
  return rest === '' ? fileName(path) : rest;
}
