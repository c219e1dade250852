// The frames every pane sits in: the skeleton shown while its code loads, the
// encoding banner and the notice for a format this build cannot show.
import type { DocumentFormat } from './types';
import { traitsOf } from '../formats';

export const PANE_UNAVAILABLE_TEXT = "This format's viewer is not available in this build.";

/** A pulsing outline of a document while its pane's code loads. */
export function PaneSkeleton() {
  return (
    <div data-tl-pane-loading="" aria-busy="true" aria-label="Loading document" className="mx-auto w-full max-w-3xl animate-pulse px-10 py-12">
      <div className="h-7 w-2/5 rounded-md bg-panel-2" />
      <div className="mt-8 space-y-3.5">
        <div className="h-3.5 w-full rounded bg-panel-2" />
        <div className="h-3.5 w-11/12 rounded bg-panel-2" />
        <div className="h-3.5 w-4/6 rounded bg-panel-2" />
      </div>
    </div>
  );
}

/** Shown instead of a pane that is not part of this build. */
export function PaneUnavailable({ format, name }: { format: DocumentFormat; name: string }) {
  return (
    <div data-tl-pane-unavailable={format} className="flex h-full min-h-64 items-center justify-center p-8">
      <div className="w-full max-w-sm text-center">
        <div aria-hidden="true" className="mx-auto flex h-14 w-12 items-end justify-center rounded-md border border-line bg-panel pb-2 shadow-sm">
          <span className="font-mono text-[10px] font-bold tracking-wider text-muted uppercase">{traitsOf(format).label}</span>
        </div>
        <h2 className="mt-5 truncate text-[15px] font-semibold text-paper" title={name}>
          {name}
        </h2>
        <p className="mt-1.5 text-[13px] leading-relaxed text-muted">{PANE_UNAVAILABLE_TEXT}</p>
        <p className="mt-1 text-[12px] text-muted-2">{traitsOf(format).noun}</p>
      </div>
    </div>
  );
}

export function lossyText(encoding: string): string {
  return `This file couldn’t be decoded cleanly even after detecting its encoding (${encoding}); some bytes were shown as replacement characters. Keep a backup if the exact bytes matter.`;
}

/** The note above a text pane whose file was not clean UTF-8. */
export function EncodingBanner({ lossy, encoding }: { lossy?: boolean; encoding?: string }) {
  const name = encoding ?? 'UTF-8';
  if (!lossy && name === 'UTF-8') return null;
  return (
    <div
      role="note"
      data-tl-encoding-banner={lossy ? 'lossy' : 'encoding'}
      className={`sticky top-0 z-10 border-b px-4 py-2 text-[12.5px] leading-snug ${
        lossy ? 'border-danger/40 bg-danger/10 text-paper' : 'border-line bg-panel-2 text-muted'
      }`}
    >
      {lossy ? (
        lossyText(name)
      ) : (
        <>
          Detected <strong className="font-semibold text-copper">{name}</strong> encoding. Tessel preserves it when you save (it
          switches to UTF-8 only if you add characters that encoding can’t represent).
        </>
      )}
    </div>
  );
}
