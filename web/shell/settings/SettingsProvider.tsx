// Owns the settings record for the life of the page. The local copy is read
// synchronously so the first frame already has the user's choices; the
// backend copy is the fallback when the webview's storage was lost, and is
// kept current with a debounced write after every change.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { settingsGet, settingsSet } from '../bridge';
import { applyPatch, DEFAULT_SETTINGS, parseSettings, serializeSettings, SETTINGS_KEY } from './record';
import type { Settings, SettingsPatch } from './record';
import { storageGet, storageSet } from './storage';

/** How long changes settle before the backend copy is written. */
export const BACKEND_WRITE_DELAY_MS = 400;

export interface SettingsContextValue {
  settings: Settings;
  /** Merges `patch` into the record; a `themeId` in it discards any custom combination. */
  update(patch: SettingsPatch): void;
  /** The record becomes the defaults. */
  reset(): void;
  /** True while the backend copy is being read because no local copy existed. */
  hydrating: boolean;
}

const SettingsContext = createContext<SettingsContextValue | null>(null);

interface Start {
  settings: Settings;
  hydrating: boolean;
}

function readStart(): Start {
  const local = parseSettings(storageGet(SETTINGS_KEY));
  return local ? { settings: local, hydrating: false } : { settings: { ...DEFAULT_SETTINGS }, hydrating: true };
}

export function SettingsProvider({ children }: { children: ReactNode }) {
  const [start] = useState(readStart);
  const [settings, setSettings] = useState<Settings>(start.settings);
  const [hydrating, setHydrating] = useState(start.hydrating);
  const backendRead = useRef<Promise<string | null> | null>(null);
  const writeTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  useEffect(() => {
    if (!start.hydrating) return;
    let live = true;
    // Kept across the effect re-runs of strict mode so the backend is asked once.
    backendRead.current ??= settingsGet(SETTINGS_KEY).catch(() => null);
    void backendRead.current.then((text) => {
      if (!live) return;
      const stored = parseSettings(text);
      setHydrating(false);
      if (stored) setSettings(stored);
    });
    return () => {
      live = false;
    };
  }, [start.hydrating]);

  useEffect(() => {
    // Nothing is written before the backend copy has been read: writing the
    // defaults would overwrite it, and a local copy of the defaults would keep
    // the next start from ever reading it. The untouched defaults are not
    // written afterwards either, for the same reason when the read failed.
    if (hydrating || (start.hydrating && settings === start.settings)) return;
    const text = serializeSettings(settings);
    storageSet(SETTINGS_KEY, text);
    if (writeTimer.current !== null) clearTimeout(writeTimer.current);
    writeTimer.current = setTimeout(() => {
      writeTimer.current = null;
      void settingsSet(SETTINGS_KEY, text).catch(() => {
        // The next change tries again.
      });
    }, BACKEND_WRITE_DELAY_MS);
  }, [settings, hydrating, start]);

  useEffect(
    () => () => {
      if (writeTimer.current !== null) clearTimeout(writeTimer.current);
      writeTimer.current = null;
    },
    [],
  );

  const update = useCallback((patch: SettingsPatch) => setSettings((current) => applyPatch(current, patch)), []);
  const reset = useCallback(() => setSettings({ ...DEFAULT_SETTINGS }), []);
  const value = useMemo(() => ({ settings, update, reset, hydrating }), [settings, update, reset, hydrating]);

  return <SettingsContext.Provider value={value}>{children}</SettingsContext.Provider>;
}

/** The settings record and its two changes, for any component below `SettingsProvider`. */
export function useSettings(): SettingsContextValue {
  const value = useContext(SettingsContext);
  if (!value) throw new Error('useSettings must be used within SettingsProvider');
  return value;
}
