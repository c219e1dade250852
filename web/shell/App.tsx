import { useLayoutEffect } from 'react';
import { baseName } from './bridge';
import { useOpenPaths } from './openPaths';
import { revealWindowAtStart } from './window';
import { Wordmark } from './Wordmark';

/** The workspace: for now the start screen listing the documents asked to open. */
export function App() {
  // Before paint, so the window is revealed with the first frame already laid out.
  useLayoutEffect(() => {
    revealWindowAtStart();
  }, []);
  const paths = useOpenPaths();

  return (
    <main className="flex min-h-full items-center justify-center bg-ink px-8 py-16 text-paper">
      <div className="w-full max-w-lg">
        <Wordmark />
        <section aria-labelledby="tl-open-heading" className="mt-12">
          <h2 id="tl-open-heading" className="text-[11px] font-medium tracking-[0.14em] text-muted uppercase">
            Open documents
          </h2>
          <ul
            data-tl-open-paths=""
            className="mt-3 overflow-hidden rounded-lg border border-line bg-panel empty:hidden"
          >
            {paths.map((path) => (
              <li key={path} data-tl-path={path} className="border-t border-line px-4 py-3 first:border-t-0">
                <div className="truncate text-[14px] font-medium text-paper">{baseName(path) || path}</div>
                <div className="mt-0.5 truncate text-[12px] text-muted" title={path}>
                  {path}
                </div>
              </li>
            ))}
          </ul>
          {paths.length === 0 && <p className="mt-3 text-[13px] text-muted">No documents open</p>}
        </section>
      </div>
    </main>
  );
}
