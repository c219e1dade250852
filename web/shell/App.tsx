import { useCallback, useEffect, useLayoutEffect, useState } from 'react';
import { baseName } from './bridge';
import { Notices, useNotices } from './Notices';
import { useOpenPaths } from './openPaths';
import { SettingsDialog, useSettings, useStartupUpdateCheck } from './settings';
import { useThemeEngine } from './theme/engine';
import { useReadingZoom } from './theme/zoom';
import { revealWindowAtStart } from './window';
import { Wordmark } from './Wordmark';

/** The application root below the settings provider: theme, window reveal, settings dialog. */
export function App() {
  const { settings, update } = useSettings();
  // Applied before paint, so the window is revealed with the user's theme already in place.
  useThemeEngine(settings);
  useLayoutEffect(() => {
    revealWindowAtStart();
  }, []);
  const zoomOverlay = useReadingZoom(settings, update);
  const notices = useNotices();
  useStartupUpdateCheck(notices.info);

  const [settingsOpen, setSettingsOpen] = useState(false);
  const openSettings = useCallback(() => setSettingsOpen(true), []);
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      // Ctrl+, (Cmd+, on macOS) opens the preferences, as in every desktop app.
      if (event.key === ',' && (event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey) {
        event.preventDefault();
        setSettingsOpen(true);
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const paths = useOpenPaths();

  return (
    <main className="relative flex min-h-full items-center justify-center bg-ink px-8 py-16 text-paper">
      <button
        type="button"
        aria-label="Settings"
        title="Settings (Ctrl+,)"
        data-tl-open-settings=""
        onClick={openSettings}
        className="tl-focus tl-press absolute top-3 right-3 rounded-md p-2 text-muted hover:bg-panel hover:text-paper"
      >
        <svg aria-hidden="true" width="18" height="18" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="1.8">
          <circle cx="12" cy="12" r="3" />
          <path d="M19.4 15a1.7 1.7 0 0 0 .3 1.8l.1.1a2 2 0 1 1-2.8 2.8l-.1-.1a1.7 1.7 0 0 0-1.8-.3 1.7 1.7 0 0 0-1 1.5V21a2 2 0 1 1-4 0v-.1a1.7 1.7 0 0 0-1.1-1.5 1.7 1.7 0 0 0-1.8.3l-.1.1a2 2 0 1 1-2.8-2.8l.1-.1a1.7 1.7 0 0 0 .3-1.8 1.7 1.7 0 0 0-1.5-1H3a2 2 0 1 1 0-4h.1a1.7 1.7 0 0 0 1.5-1.1 1.7 1.7 0 0 0-.3-1.8l-.1-.1a2 2 0 1 1 2.8-2.8l.1.1a1.7 1.7 0 0 0 1.8.3H9a1.7 1.7 0 0 0 1-1.5V3a2 2 0 1 1 4 0v.1a1.7 1.7 0 0 0 1 1.5 1.7 1.7 0 0 0 1.8-.3l.1-.1a2 2 0 1 1 2.8 2.8l-.1.1a1.7 1.7 0 0 0-.3 1.8V9a1.7 1.7 0 0 0 1.5 1H21a2 2 0 1 1 0 4h-.1a1.7 1.7 0 0 0-1.5 1Z" />
        </svg>
      </button>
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
      {zoomOverlay}
      <Notices notices={notices} />
      <SettingsDialog open={settingsOpen} onClose={() => setSettingsOpen(false)} />
    </main>
  );
}
