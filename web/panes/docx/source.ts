// Where a Word document's bytes come from: the Base64 text of a draft or of a
// document restored after setup, else the file's byte-stream URL. Failures
// carry the text the pane shows.
import { base64ToBytes, errorMessage, readDocument } from '../../shell/services';

export const NO_SOURCE = 'Open via the desktop app.';
export const LOADING = 'Loading…';

export class LoadError extends Error {}

export const cannotLoad = (reason: string | number) => `could not load Word document (${reason})`;
export const docxError = (message: string) => `DOCX error: ${message}`;

export interface Source {
  url: string | undefined;
  base64: string | undefined;
}

/** Whether there is anything to load. */
export function hasSource({ url, base64 }: Source): boolean {
  return base64 !== undefined || Boolean(url);
}

/** The document's bytes; rejects with a LoadError whose message is what the pane shows. */
export async function readSource({ url, base64 }: Source, fetcher: typeof fetch = fetch, signal?: AbortSignal): Promise<Uint8Array> {
  if (base64 !== undefined) {
    try {
      return base64ToBytes(base64);
    } catch (err) {
      throw new LoadError(cannotLoad(errorMessage(err)));
    }
  }
  if (!url) throw new LoadError(NO_SOURCE);
  let response: Response;
  try {
    response = await fetcher(url, { signal });
  } catch (err) {
    throw new LoadError(docxError(errorMessage(err)));
  }
  if (!response.ok) throw new LoadError(cannotLoad(response.status));
  return new Uint8Array(await response.arrayBuffer());
}

/** The bytes of the file at `path` as they are on disk now; null when it cannot be read. */
export async function readOnDisk(path: string, fetcher: typeof fetch = fetch): Promise<Uint8Array | null> {
  try {
    const { assetUrl } = await readDocument(path);
    return assetUrl ? await readSource({ url: assetUrl, base64: undefined }, fetcher) : null;
  } catch {
    return null;
  }
}
