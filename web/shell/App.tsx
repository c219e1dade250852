import { useCallback, useEffect, useLayoutEffect, useState } from 'react';
import { SettingsDialog, useSettings, useStartupUpdateCheck } from './settings';
import { useThemeEngine } from './theme/engine';
import { useReadingZoom } from './theme/zoom';
import { toast } from './toasts';
import { Toasts } from './Toasts';
import { revealWindowAtStart } from './window';
import { Workspace } from './workspace';

/** The application root below the settings provider: theme, window reveal, workspace, settings. */
export function App() {
  const { settings, update } = useSettings();
  // Applied before paint, so the window is revealed with the user's theme already in place.
  useThemeEngine(settings);
  useLayoutEffect(() => {
    revealWindowAtStart();
  }, []);
  const zoomOverlay = useReadingZoom(settings, update);
  useStartupUpdateCheck(toast);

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

  return (
    <div className="relative h-full w-full overflow-hidden bg-ink text-paper">
      <Workspace
        notify={toast}
        onOpenSettings={openSettings}
        autoSave={settings.autoSave}
        restoreSession={settings.restoreSession}
        onToggleAutoSave={() => update({ autoSave: !settings.autoSave })}
        contentOverlay={zoomOverlay}
      />
      <Toasts />
      <SettingsDialog open={settingsOpen} onClose={() => setSettingsOpen(false)} />
    </div>
  );
}
