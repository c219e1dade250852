// The "Keyboard shortcuts" dialog: the key table in two columns of sections.
import { useId, useRef } from 'react';
import { createPortal } from 'react-dom';
import { useDialogKeys, useExit } from '../workspace/dialogKeys';
import { BACKDROP } from '../workspace/Modal';
import { isMacPlatform, keyCaps } from './platform';
import { SHORTCUT_HELP } from './shortcuts';

/** Length of the exit animation; the dialog stays mounted for it. */
export const HELP_EXIT_MS = 80;

export interface ShortcutsHelpProps {
  /** Called once the exit animation has played; the owner then unmounts the dialog. */
  onClose(): void;
  /** Defaults to the platform the app runs on. */
  mac?: boolean;
}

export function ShortcutsHelp({ onClose, mac = isMacPlatform() }: ShortcutsHelpProps) {
  const panel = useRef<HTMLDivElement>(null);
  const titleId = useId();
  const { leaving, leave } = useExit(onClose, HELP_EXIT_MS);
  useDialogKeys(panel, { onEscape: () => leave() });

  return createPortal(
    <div className="fixed inset-0 z-50 flex items-start justify-center px-4 pt-24">
      <button
        type="button"
        tabIndex={-1}
        aria-label="Close keyboard shortcuts"
        data-tl-help-backdrop=""
        onMouseDown={() => leave()}
        className={`absolute inset-0 cursor-default ${BACKDROP} ${leaving ? 'tl-pop-out' : 'tl-fade-in'}`}
      />
      <div
        ref={panel}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        data-tl-dialog="shortcuts"
        style={{ width: 640, maxWidth: 'calc(100vw - 2rem)' }}
        className={`${leaving ? 'tl-pop-out' : 'tl-pop-in'} tl-pop-modal relative max-h-[calc(100vh-8rem)] overflow-y-auto rounded-xl border border-line bg-panel p-5 text-paper shadow-2xl`}
      >
        <div className="flex items-center justify-between">
          <h2 id={titleId} className="text-[15px] font-semibold">
            Keyboard shortcuts
          </h2>
          <button
            type="button"
            aria-label="Close"
            onClick={() => leave()}
            className="tl-focus tl-press -mr-1 rounded-md px-2 py-1 text-[13px] text-muted hover:bg-panel-2 hover:text-paper"
          >
            ✕
          </button>
        </div>
        <div className="mt-4 grid grid-cols-1 gap-x-8 gap-y-5 sm:grid-cols-2">
          {SHORTCUT_HELP.map((section) => (
            <section key={section.title} aria-label={section.title}>
              <h3 className="mb-2 text-[11px] font-medium tracking-[0.12em] text-muted uppercase">{section.title}</h3>
              <dl className="space-y-1.5">
                {section.rows.map((row) => (
                  <div key={row.keys} data-tl-help-row="" className="flex items-center justify-between gap-4 text-[13px]">
                    <dt className="min-w-0 text-paper">{row.action}</dt>
                    <dd className="flex shrink-0 items-center gap-1">
                      {keyCaps(row.keys, mac).map((key, index) => (
                        <kbd
                          key={index}
                          className="min-w-[1.5rem] rounded border border-line bg-panel-2 px-1.5 py-0.5 text-center font-app text-[11.5px] leading-none text-paper shadow-[inset_0_-1px_0_var(--line)]"
                        >
                          {key}
                        </kbd>
                      ))}
                    </dd>
                  </div>
                ))}
              </dl>
            </section>
          ))}
        </div>
      </div>
    </div>,
    document.body,
  );
}
