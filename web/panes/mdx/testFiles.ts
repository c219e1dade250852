// A folder of files for the compile and runtime tests, behind the same grant-and-read contract as
// the backend's: a path relative to the importing file, refused outside the root document's folder;
// .png and .svg files read as pictures.
import type { ImportIo } from './imports';

const dirOf = (path: string) => path.slice(0, path.lastIndexOf('/'));

function join(dir: string, rel: string): string {
  const parts = dir.split('/');
  for (const segment of rel.split('/')) {
    if (segment === '' || segment === '.') continue;
    if (segment === '..') parts.pop();
    else parts.push(segment);
  }
  return parts.join('/');
}

export interface TestFolder extends ImportIo {
  /** How many times each file was read. */
  reads: Map<string, number>;
}

/** `files` maps absolute paths to their text; a null text is a file that cannot be read. */
export function testFolder(files: Record<string, string | null>): TestFolder {
  const reads = new Map<string, number>();
  const locate = (docPath: string, rel: string, rootPath: string): string | null => {
    const path = join(dirOf(docPath), rel);
    return path.startsWith(`${dirOf(rootPath)}/`) && path in files ? path : null;
  };
  return {
    reads,
    grant: async (docPath, rel, rootPath) => locate(docPath, rel, rootPath),
    asset: async (docPath, rel, rootPath) => {
      const path = locate(docPath, rel, rootPath);
      const type = /\.(png|svg)$/.exec(path ?? '')?.[1];
      if (path === null || !type || files[path] === null) return null;
      return { mime: type === 'svg' ? 'image/svg+xml' : 'image/png', base64: btoa(files[path]) };
    },
    read: async (docPath, rel, rootPath) => {
      const path = locate(docPath, rel, rootPath);
      if (path === null) return null;
      reads.set(path, (reads.get(path) ?? 0) + 1);
      return files[path];
    },
  };
}
