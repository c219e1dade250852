// The diagnostics page of the settings dialog: the local log, newest first,
// with the tools a user needs to hand it to support. Nothing is ever sent from
// here; the user copies the log and sends it themselves.
import { useCallback, useEffect, useRef, useState } from 'react';
import { openExternal } from './bridge';
import { writeClipboardText } from './clipboard';
import { clearAllDiagnostics, collectDiagnosticsText, getDiagnostics, type DiagnosticEntry } from './diagnostics';
import { buttonClass, OnOff } from './settings/controls';

/** Where support requests go; set per deployment at build time. */
export const SUPPORT_EMAIL: string =
  (import.meta.env.VITE_TESSEL_SUPPORT_EMAIL as string | undefined) || 'support@tessel.app';

/** How long "Copied ✓" or "Copy failed" replaces the button text. */
export const COPY_FEEDBACK_MS = 1800;

export const OFF_TEXT =
  'Diagnostics logging is currently off (Privacy → diagnostics). Turn it on to capture loads, document timings, and errors here.';
export const ON_TEXT =
  'A local log of loads, document timings, and errors — stays on your machine. Use it to report a problem: it never sends on its own; “Email to support” copies the log and opens a prefilled message you send yourself.';

export interface DiagnosticsSectionProps {
  /** The `diagnostics` preference; on when not given. */
  enabled?: boolean;
  onEnabledChange?: (on: boolean) => void;
  /** Overrides the deployment's support address. */
  supportEmail?: string;
}

type CopyState = 'idle' | 'copied' | 'failed';

/** The `mailto:` link of a support request for this version. */
export function supportMailto(address: string, version: string): string {
  const subject = `Tessel ${version} diagnostics`;
  const body = [
    'Hi Tessel support,',
    '',
    'Describe what happened here.',
    '',
    'The diagnostic log has been copied to your clipboard. Paste it below the dashed line, then send this message.',
    '',
    '----------------------------------------',
    '',
  ].join('\n');
  return `mailto:${address}?subject=${encodeURIComponent(subject)}&body=${encodeURIComponent(body)}`;
}

function EntryRow({ entry }: { entry: DiagnosticEntry }) {
  return (
    <li data-tl-diagnostic={entry.kind} className="border-t border-line px-3 py-1.5 first:border-t-0">
      <span className="text-muted tabular-nums">{entry.t.slice(11, 19)}</span>{' '}
      <span className="font-medium text-copper">{entry.kind}</span> <span className="text-paper">{entry.msg}</span>
      {entry.detail !== undefined && entry.detail !== '' && <span className="text-muted">{` — ${entry.detail}`}</span>}
    </li>
  );
}

export function DiagnosticsSection({ enabled = true, onEnabledChange, supportEmail = SUPPORT_EMAIL }: DiagnosticsSectionProps) {
  const [entries, setEntries] = useState<DiagnosticEntry[]>(() => getDiagnostics());
  const [copyState, setCopyState] = useState<CopyState>('idle');
  const feedbackTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  useEffect(
    () => () => {
      if (feedbackTimer.current !== null) clearTimeout(feedbackTimer.current);
    },
    [],
  );

  const refresh = useCallback(() => setEntries(getDiagnostics()), []);

  const copyLog = useCallback(async (): Promise<boolean> => {
    let state: CopyState;
    try {
      await writeClipboardText(await collectDiagnosticsText());
      state = 'copied';
    } catch {
      state = 'failed';
    }
    setCopyState(state);
    if (feedbackTimer.current !== null) clearTimeout(feedbackTimer.current);
    feedbackTimer.current = setTimeout(() => {
      feedbackTimer.current = null;
      setCopyState('idle');
    }, COPY_FEEDBACK_MS);
    return state === 'copied';
  }, []);

  const emailSupport = useCallback(async () => {
    await copyLog();
    try {
      await openExternal(supportMailto(supportEmail, __APP_VERSION__));
    } catch {
      // No mail program: the log is still on the clipboard.
    }
  }, [copyLog, supportEmail]);

  const clearLog = useCallback(async () => {
    try {
      await clearAllDiagnostics();
    } catch {
      // The local ring is cleared even when the backend log could not be.
    } finally {
      refresh();
    }
  }, [refresh]);

  if (!enabled) {
    return (
      <div data-tl-diagnostics="off">
        <p className="text-[12.5px] leading-relaxed text-muted">{OFF_TEXT}</p>
      </div>
    );
  }

  const newestFirst = [...entries].reverse();
  return (
    <div data-tl-diagnostics="on" className="flex flex-col gap-4">
      <p className="text-[12.5px] leading-relaxed text-muted">{ON_TEXT}</p>
      <div className="flex flex-wrap items-center gap-2">
        <button type="button" className={buttonClass} onClick={() => void emailSupport()}>
          Email to support
        </button>
        <button type="button" className={buttonClass} onClick={() => void copyLog()}>
          {copyState === 'copied' ? 'Copied ✓' : copyState === 'failed' ? 'Copy failed' : 'Copy log'}
        </button>
        <button type="button" className={buttonClass} onClick={refresh}>
          Refresh
        </button>
        <button type="button" className={buttonClass} onClick={() => void clearLog()}>
          Clear log
        </button>
        {onEnabledChange && (
          <span className="ml-auto">
            <OnOff label="Diagnostic log" value={enabled} onChange={onEnabledChange} />
          </span>
        )}
      </div>
      {newestFirst.length === 0 ? (
        <p className="text-[12.5px] text-muted">No diagnostics recorded yet.</p>
      ) : (
        <ul
          data-tl-diagnostics-list=""
          className="max-h-72 overflow-auto rounded-lg border border-line bg-panel font-mono text-[11.5px] leading-snug"
        >
          {newestFirst.map((entry, index) => (
            <EntryRow key={`${entry.t}-${index}`} entry={entry} />
          ))}
        </ul>
      )}
    </div>
  );
}
