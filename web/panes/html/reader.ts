// The site's files as one page reads them: through the backend, relative to the
// page, inside the entry's folder. Answers are kept while the page shows, so
// that live edits rebuild without reading every file again; a reload forgets them.
import { readRelativeAsset, readRelativeScript, type AssetData } from '../../shell/services';
import type { SiteReader } from './assets';

export class SiteFiles {
  private page = '';
  private assets = new Map<string, Promise<AssetData | null>>();
  private scripts = new Map<string, Promise<string | null>>();

  constructor(private readonly entry: string) {}

  /** The reader of `page`; the answers kept for another page are dropped. */
  readerFor(page: string): SiteReader {
    if (page !== this.page) this.forget();
    this.page = page;
    const keep = <T,>(map: Map<string, Promise<T>>, rel: string, read: () => Promise<T>): Promise<T> => {
      let answer = map.get(rel);
      if (!answer) {
        answer = read();
        map.set(rel, answer);
      }
      return answer;
    };
    return {
      asset: (rel) => keep(this.assets, rel, () => readRelativeAsset(page, rel, this.entry)),
      script: (rel) => keep(this.scripts, rel, () => readRelativeScript(page, rel, this.entry)),
    };
  }

  forget(): void {
    this.assets = new Map();
    this.scripts = new Map();
  }
}
