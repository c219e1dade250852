// The viewer's search provider: PdfSearch over the document's page texts, the
// marks in the rendered text layers, and the active match brought into view.
import { useEffect, useMemo, useRef, useState } from 'react';
import type { PDFDocumentProxy } from 'pdfjs-dist/types/src/display/api';
import type { FindOptions, FindState, RegisterSearchProvider, SearchProvider } from '../../shell/services';
import { activateMark, highlightLayer, revealInScroller } from './highlight';
import { pageTextOf, PdfSearch } from './search';

/** How many frames the active match is looked for after its page was brought into view. */
const ACTIVE_MATCH_FRAMES = 60;

export interface SearchHost {
  scroller(): HTMLElement | null;
  textLayers(): ReadonlyMap<number, HTMLElement>;
  goToPage(page: number): void;
}

export interface SearchProgress {
  count: number;
  done: boolean;
}

export function useSearch(doc: PDFDocumentProxy | null, pageCount: number, register: RegisterSearchProvider, host: SearchHost) {
  const [progress, setProgress] = useState<SearchProgress | null>(null);
  const search = useMemo(() => new PdfSearch((matches, done) => setProgress({ count: matches.length, done })), []);
  const activeMark = useRef<HTMLElement | null>(null);
  const seeking = useRef(0);
  const hostRef = useRef(host);
  hostRef.current = host;

  const paintAll = (query: string, options: FindOptions) => {
    activeMark.current = null;
    for (const layer of hostRef.current.textLayers().values()) highlightLayer(layer, query, options);
  };

  /** Shows the active match: its mark when its page is drawn, else its page first. */
  const showActive = () => {
    const token = ++seeking.current;
    const match = search.activeMatch;
    if (!match) return;
    let frames = 0;
    let moved = false;
    const attempt = () => {
      if (token !== seeking.current) return;
      const mark = activateMark(hostRef.current.textLayers().get(match.page), match.occurrence, activeMark.current);
      const scroller = hostRef.current.scroller();
      if (mark) {
        activeMark.current = mark;
        if (scroller) revealInScroller(scroller, mark);
        return;
      }
      if (!moved) {
        moved = true;
        hostRef.current.goToPage(match.page);
      }
      frames += 1;
      if (frames <= ACTIVE_MATCH_FRAMES) requestAnimationFrame(attempt);
    };
    attempt();
  };

  useEffect(() => {
    search.setSource(doc ? { pageCount, text: async (page) => pageTextOf(await (await doc.getPage(page)).getTextContent()) } : null);
    seeking.current += 1;
    setProgress(null);
  }, [doc, pageCount, search]);

  const provider = useMemo<SearchProvider>(
    () => ({
      kind: 'pdf',
      canReplace: false,
      supportsMatchCase: true,
      supportsWholeWord: true,
      async find(query: string, options: FindOptions): Promise<FindState> {
        seeking.current += 1;
        paintAll(query.trim(), options);
        const state = await search.find(query, options);
        if (state.count > 0 && search.query === query.trim()) showActive();
        return state;
      },
      next() {
        const state = search.next();
        showActive();
        return state;
      },
      prev() {
        const state = search.prev();
        showActive();
        return state;
      },
      seek(index: number) {
        const state = search.seek(index);
        showActive();
        return state;
      },
      close() {
        search.clear();
        seeking.current += 1;
        paintAll('', { matchCase: false, wholeWord: false });
        setProgress(null);
      },
    }),
    [search], // eslint-disable-line react-hooks/exhaustive-deps
  );

  useEffect(() => {
    if (!doc) return;
    register(provider);
    return () => register(null);
  }, [doc, provider, register]);

  /** A page's text layer is new: it gets the current marks, and the active one when it is on that page. */
  const onTextLayer = (page: number, layer: HTMLElement) => {
    if (search.query === '') return;
    highlightLayer(layer, search.query, search.options);
    const match = search.activeMatch;
    if (match?.page === page) {
      const mark = activateMark(layer, match.occurrence, activeMark.current);
      if (mark) activeMark.current = mark;
    }
  };

  return { progress, onTextLayer };
}
