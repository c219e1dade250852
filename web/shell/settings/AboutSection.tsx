import type { MouseEvent } from 'react';
import { errorMessage, openExternal } from '../bridge';
import { SUPPORT_EMAIL } from '../DiagnosticsSection';
import { Wordmark } from '../Wordmark';
import { buttonClass, cx, primaryButtonClass } from './controls';
import { useSettings } from './SettingsProvider';
import { updater as pageUpdater, useUpdateStatus, type Updater, type UpdateStatus } from './updates';

/** Where the product lives on the web; set per deployment at build time. */
export const PRODUCT_SITE_URL: string =
  (import.meta.env.VITE_TESSEL_SITE_URL as string | undefined) || 'https://tessel.app';

function openLink(event: MouseEvent<HTMLAnchorElement>, url: string): void {
  // Inside the app a plain link would navigate the webview away from the UI.
  event.preventDefault();
  void openExternal(url).catch((err: unknown) => console.error('[tessel] opening a link failed', errorMessage(err)));
}

/** The product, how to reach its makers, and the app updates panel. */
export function AboutSection({ updater = pageUpdater }: { updater?: Updater }) {
  return (
    <div className="flex flex-col gap-6">
      <div>
        <div className="flex items-center gap-3">
          <Wordmark />
          <span className="rounded-full border border-line bg-panel-2 px-2 py-0.5 text-[11px] font-medium tracking-wide text-muted">
            Local-first
          </span>
        </div>
        <p className="mt-3 text-[13.5px] leading-relaxed text-paper">
          Your documents, opened locally and kept on your device.
        </p>
        <div className="mt-2 flex flex-wrap items-center gap-x-4 gap-y-1 text-[12.5px]">
          <a
            href={PRODUCT_SITE_URL}
            onClick={(event) => openLink(event, PRODUCT_SITE_URL)}
            className="tl-focus rounded text-copper underline-offset-2 hover:text-copper-hi hover:underline"
          >
            {PRODUCT_SITE_URL.replace(/^https?:\/\//, '').replace(/\/$/, '')}
          </a>
          <a
            href={`mailto:${SUPPORT_EMAIL}`}
            onClick={(event) => openLink(event, `mailto:${SUPPORT_EMAIL}`)}
            className="tl-focus rounded text-copper underline-offset-2 hover:text-copper-hi hover:underline"
          >
            {SUPPORT_EMAIL}
          </a>
        </div>
      </div>
      <UpdatesPanel updater={updater} />
    </div>
  );
}

function busyLabel(status: UpdateStatus): string | null {
  if (status.phase === 'checking') return 'Checking...';
  if (status.phase === 'installing') return 'Installing...';
  return null;
}

function UpdatesPanel({ updater }: { updater: Updater }) {
  const status = useUpdateStatus(updater);
  const { settings, update } = useSettings();
  const busy = busyLabel(status);
  const auto = settings.autoCheckUpdates;

  return (
    <section
      aria-labelledby="tl-settings-updates-heading"
      data-tl-updates=""
      data-tl-update-state={status.phase}
      className="rounded-lg border border-line bg-panel"
    >
      <div className="flex items-start justify-between gap-6 px-4 py-3.5">
        <div className="min-w-0">
          <h4 id="tl-settings-updates-heading" className="text-[13px] font-semibold text-paper">
            App updates
          </h4>
          <div className="mt-0.5 text-[12px] text-muted">
            <span data-tl-app-version="">Tessel {__APP_VERSION__}</span>
            <span aria-hidden="true"> · </span>
            <span>{status.phase === 'current' ? 'You’re up to date.' : 'Look for a newer release.'}</span>
          </div>
        </div>
        <div className="flex shrink-0 items-center gap-3">
          <label className="flex items-center gap-2 text-[12px] text-muted">
            <span aria-hidden="true">Auto-check</span>
            <button
              type="button"
              role="switch"
              aria-checked={auto}
              aria-label="Automatic update checks"
              onClick={() => update({ autoCheckUpdates: !auto })}
              className={cx(
                'tl-focus relative inline-flex h-[18px] w-8 shrink-0 items-center rounded-full border transition-colors',
                auto ? 'border-transparent bg-copper' : 'border-line bg-panel-2',
              )}
            >
              <span
                className={cx(
                  'absolute size-3 rounded-full shadow-sm transition-transform',
                  auto ? 'translate-x-[16px] bg-ink' : 'translate-x-[3px] bg-muted',
                )}
              />
            </button>
          </label>
          <button
            type="button"
            className={buttonClass}
            disabled={busy !== null}
            onClick={() => void updater.check()}
            data-tl-update-check=""
          >
            {busy ?? 'Check for updates'}
          </button>
        </div>
      </div>
      <UpdateState status={status} updater={updater} />
    </section>
  );
}

function UpdateState({ status, updater }: { status: UpdateStatus; updater: Updater }) {
  const body = 'flex items-center justify-between gap-4 border-t border-line px-4 py-3 text-[12.5px]';
  switch (status.phase) {
    case 'available':
      return (
        <div className={body} role="status">
          <span className="text-paper">
            Tessel {status.tier} {status.version} is ready.
          </span>
          <button type="button" className={primaryButtonClass} onClick={() => void updater.install()}>
            Install &amp; relaunch
          </button>
        </div>
      );
    case 'installing':
      return (
        <div className={cx(body, 'flex-col items-stretch')} role="status">
          <span className="text-paper">Installing {status.version}...</span>
          <div
            role="progressbar"
            aria-label="Update download"
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={status.progress ?? undefined}
            className="h-1 overflow-hidden rounded-full bg-panel-2"
          >
            <div
              className={cx('h-full rounded-full bg-copper transition-[width]', status.progress === null && 'animate-pulse')}
              style={{ width: `${status.progress ?? 100}%` }}
            />
          </div>
        </div>
      );
    case 'install-failed':
      return (
        <div className={cx(body, 'items-start')} role="alert">
          <div className="min-w-0">
            <p className="text-paper">The update downloaded, but Tessel couldn't replace the installed app.</p>
            <p className="mt-1 text-[12px] break-words text-danger" data-tl-update-error="">
              {status.error}
            </p>
          </div>
          <button type="button" className={buttonClass} onClick={() => void updater.retryInstall()}>
            Try install again
          </button>
        </div>
      );
    case 'check-failed':
      return (
        <div className={body} role="alert">
          <span className="text-danger" title={status.error}>
            Couldn't check releases.
          </span>
        </div>
      );
    default:
      return null;
  }
}
