// Which files an MDX document may import: relative paths inside the document's folder, of the
// kinds the preview compiles, and no larger than it reads. The checks on the specifier's text come
// first; the backend then grants the file only when it lies inside the folder, and reads it.
import { grantRelativeFile, readRelativeAsset, readRelativeScript, type AssetData } from '../../shell/services';
import type { MdxError } from './errors';

/** A specifier longer than this is refused. */
export const MAX_SPECIFIER_CHARS = 1024;
/** An imported file's text may be at most this long. */
export const MAX_IMPORT_CHARS = 2_000_000;

const SCHEME = /^[a-z][a-z0-9+.-]*:/i;
const EXTENSIONS = /\.(mdx|md|js|jsx|ts|tsx)$/i;

/** The backend's side: granting a file named relative to another, reading it, and reading a picture. */
export interface ImportIo {
  grant(docPath: string, rel: string, rootPath: string): Promise<string | null>;
  read(docPath: string, rel: string, rootPath: string): Promise<string | null>;
  asset(docPath: string, rel: string, rootPath: string): Promise<AssetData | null>;
}

export const backendIo: ImportIo = { grant: grantRelativeFile, read: readRelativeScript, asset: readRelativeAsset };

const outside = (spec: string): MdxError => ({ kind: 'escapes-root', message: `MDX import "${spec}" is outside the opened file's folder.` });

/** The specifier's text checked without the file system: null when it may be looked up. */
export function checkSpecifier(spec: unknown): MdxError | null {
  if (typeof spec !== 'string' || spec === '') return { kind: 'bad-spec', message: 'Empty import specifier.' };
  if (spec.length > MAX_SPECIFIER_CHARS || spec.includes('\0')) return { kind: 'bad-spec', message: 'Invalid import specifier.' };
  if (SCHEME.test(spec)) return { kind: 'remote-import', message: `MDX cannot import "${spec}" — remote imports are not allowed.` };
  if (!spec.startsWith('.') && !spec.startsWith('/')) {
    return {
      kind: 'bare-import',
      message: `MDX cannot import "${spec}" — bare package imports are not allowed. Use a relative path inside the opened file's folder.`,
    };
  }
  if (spec.startsWith('/')) return { kind: 'absolute-path', message: `MDX cannot import "${spec}" — absolute paths are not allowed.` };
  // A backslash separates too, wherever the path may end up.
  const segments = spec.split(/[\\/]/).filter((segment) => segment !== '' && segment !== '.');
  if (segments.includes('..')) return outside(spec);
  if (!EXTENSIONS.test(segments.join('/'))) return { kind: 'bad-extension', message: `MDX import "${spec}" must end in one of .mdx .md .js .jsx .ts .tsx` };
  return null;
}

export type LoadedImport = { ok: true; path: string; source: string } | { ok: false; error: MdxError };

/**
 * Looks up a specifier that passed `checkSpecifier` for the file `importer` (the document or an
 * imported file): granted inside the folder of `rootPath` (the document), reported through
 * `onGrant`, then read.
 */
export async function loadImport(spec: string, importer: string, rootPath: string, io: ImportIo, onGrant?: (path: string) => void): Promise<LoadedImport> {
  const path = await io.grant(importer, spec, rootPath);
  if (path === null) return { ok: false, error: outside(spec) };
  onGrant?.(path);
  const source = await io.read(importer, spec, rootPath);
  if (source === null) return { ok: false, error: { kind: 'unreadable', message: `MDX could not read "${spec}".` } };
  if (source.length > MAX_IMPORT_CHARS) return { ok: false, error: { kind: 'too-large', message: `MDX import "${spec}" exceeds the 2 MB cap.` } };
  return { ok: true, path, source };
}
