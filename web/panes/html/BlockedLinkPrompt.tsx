// The prompt over the preview when a link of the page led to no file of the site.
import { buttonClass } from '../../shell/services';
import type { BlockedLink } from './navigation';

export function BlockedLinkPrompt({ prompt, onLocate, onCopy, onDismiss }: { prompt: BlockedLink; onLocate(): void; onCopy(): void; onDismiss(): void }) {
  return (
    <div
      role="alertdialog"
      aria-labelledby="tl-html-blocked-title"
      data-tl-blocked-link=""
      className="absolute left-1/2 top-4 z-20 w-[min(460px,calc(100%-32px))] -translate-x-1/2 rounded-lg border border-line bg-panel p-4 text-paper shadow-xl"
      onKeyDown={(event) => {
        if (event.key === 'Escape') onDismiss();
      }}
    >
      <h2 id="tl-html-blocked-title" className="text-[14px] font-semibold">
        Linked file not found
      </h2>
      <p className="mt-1.5 text-[12.5px] leading-relaxed text-muted">{prompt.reason} Locate it manually, copy the link, or dismiss this prompt.</p>
      <p data-tl-blocked-target="" className="mt-2 truncate rounded border border-line bg-ink px-2 py-1 font-mono text-[11.5px]" title={prompt.href}>
        {prompt.href}
      </p>
      <div className="mt-3 flex justify-end gap-2">
        <button type="button" className={buttonClass.secondary} onClick={onDismiss}>
          Dismiss
        </button>
        <button type="button" className={buttonClass.secondary} onClick={onCopy}>
          Copy link
        </button>
        <button type="button" autoFocus className={buttonClass.primary} onClick={onLocate}>
          Locate file…
        </button>
      </div>
    </div>
  );
}
