// The Word document pane. The document's bytes load (from the draft's Base64
// or the file's stream) while the editor's code loads in its own chunk; a new
// source starts over with a fresh editor.
import { lazy, Suspense, useEffect, useState } from 'react';
import { errorMessage } from '../../shell/services';
import type { WordPaneProps } from './props';
import { docxError, hasSource, LoadError, LOADING, NO_SOURCE, readSource } from './source';
import { Status } from './Status';

const loadEditor = () => import('./Editor');
const Editor = lazy(loadEditor);

type Loaded = { state: 'loading' } | { state: 'failed'; message: string } | { state: 'ready'; bytes: Uint8Array; generation: number };

let generations = 0;

function useBytes(url: string | undefined, base64: string | undefined): Loaded {
  const [loaded, setLoaded] = useState<Loaded>({ state: 'loading' });
  useEffect(() => {
    if (!hasSource({ url, base64 })) {
      setLoaded({ state: 'failed', message: NO_SOURCE });
      return;
    }
    setLoaded({ state: 'loading' });
    const abort = new AbortController();
    readSource({ url, base64 }, fetch, abort.signal).then(
      (bytes) => {
        if (!abort.signal.aborted) setLoaded({ state: 'ready', bytes, generation: (generations += 1) });
      },
      (err) => {
        // A fetch superseded by a newer source is ignored.
        if (!abort.signal.aborted) setLoaded({ state: 'failed', message: err instanceof LoadError ? err.message : docxError(errorMessage(err)) });
      },
    );
    return () => abort.abort();
  }, [url, base64]);
  return loaded;
}

export default function DocxPane(props: WordPaneProps) {
  const loaded = useBytes(props.url, props.initialBase64);
  // The editor's code loads while the bytes do.
  useEffect(() => void loadEditor().catch(() => {}), []);
  if (loaded.state === 'failed') return <Status text={loaded.message} error />;
  if (loaded.state === 'loading') return <Status text={LOADING} />;
  return (
    <Suspense fallback={<Status text={LOADING} />}>
      <Editor key={loaded.generation} bytes={loaded.bytes} {...props} />
    </Suspense>
  );
}
