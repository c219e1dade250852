// Pictures beside the document, shown in the preview. The frame loads nothing from outside, so a
// relative image of the Markdown, or a JSX <img> whose source is written out, is read through the
// backend (inside the document's folder) and written into the page as a data address.
import type { Root } from 'mdast';
import { cleanPath, decodedPath } from '../html/links';
import type { ImportIo } from './imports';

const SCHEME = /^[a-z][a-z0-9+.-]*:/i;

/** A picture named relative to the file: no scheme, and no leading "/", "#" or "?". */
export function isLocalImage(url: string): boolean {
  const text = url.trim();
  return text !== '' && !SCHEME.test(text) && !/^[/#?]/.test(text);
}

/** The data address of the picture `url` names, or null when there is none to show. */
export type ImageLoader = (url: string) => Promise<string | null>;

type Node = { type: string; url?: string; name?: string | null; attributes?: { type: string; name?: string; value?: unknown }[]; children?: Node[] };

/** The remark step that puts every local picture in place; pictures that cannot be read keep their address. */
export function remarkLocalImages({ load }: { load: ImageLoader }) {
  return async (tree: Root) => {
    const jobs: Promise<void>[] = [];
    const visit = (node: Node) => {
      if (node.type === 'image' && typeof node.url === 'string' && isLocalImage(node.url)) {
        const url = node.url;
        jobs.push(load(url).then((data) => void (data && (node.url = data))));
      }
      if ((node.type === 'mdxJsxFlowElement' || node.type === 'mdxJsxTextElement') && node.name === 'img') {
        for (const attribute of node.attributes ?? []) {
          const { value } = attribute;
          if (attribute.type !== 'mdxJsxAttribute' || attribute.name !== 'src' || typeof value !== 'string' || !isLocalImage(value)) continue;
          jobs.push(load(value).then((data) => void (data && (attribute.value = data))));
        }
      }
      for (const child of node.children ?? []) visit(child);
    };
    visit(tree as unknown as Node);
    await Promise.all(jobs);
  };
}

/** The data address of a picture beside `file`, read once. */
export function pictureLoader(file: string, rootPath: string, io: ImportIo, pictures: Map<string, Promise<string | null>>): ImageLoader {
  const read = async (url: string): Promise<string | null> => {
    const path = cleanPath(url.trim());
    const decoded = decodedPath(path);
    const asset = (await io.asset(file, path, rootPath)) ?? (decoded === null ? null : await io.asset(file, decoded, rootPath));
    return asset && asset.mime.startsWith('image/') ? `data:${asset.mime};base64,${asset.base64}` : null;
  };
  return (url) => {
    const key = `${file}\n${url}`;
    let picture = pictures.get(key);
    if (!picture) {
      picture = read(url);
      pictures.set(key, picture);
      // A picture that could not be read is looked for again next time.
      void picture.then((data) => data === null && pictures.delete(key));
    }
    return picture;
  };
}
