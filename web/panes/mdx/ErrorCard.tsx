// The card over the preview that says what stopped the document from rendering: the kind of
// problem, the document, the message, where it is, and what to do about it.
import { baseName } from '../../shell/services';
import { errorHint, errorLabel, errorPlace, type MdxError } from './errors';

export function ErrorCard({ error, documentPath }: { error: MdxError; documentPath: string }) {
  const place = errorPlace(error);
  const hint = errorHint(error.kind);
  return (
    <div className="pointer-events-none absolute inset-x-0 top-0 flex justify-center p-6">
      <section
        role="alert"
        data-tl-mdx-error={error.kind}
        className="pointer-events-auto w-full max-w-xl rounded-lg border border-danger/50 bg-panel px-5 py-4 text-paper shadow-lg"
      >
        <div className="flex items-baseline justify-between gap-4">
          <h2 className="text-[13px] font-semibold text-danger">{errorLabel(error.kind)}</h2>
          <span className="truncate font-mono text-[11px] text-muted">{baseName(documentPath) || 'Untitled'}</span>
        </div>
        <p data-tl-mdx-error-message="" className="mt-2 font-mono text-[12px] leading-relaxed break-words whitespace-pre-wrap">
          {error.message}
        </p>
        {place && <p className="mt-1 font-mono text-[11px] text-muted">{place}</p>}
        {hint && <p className="mt-3 text-[12px] text-muted">{hint}</p>}
      </section>
    </div>
  );
}
