// App updates: asking the desktop shell's updater for a newer release,
// installing it and relaunching. One updater lives per page so the start-up
// check and the About panel share what was found.
import { useEffect, useRef, useSyncExternalStore } from 'react';
import { checkForUpdate, errorMessage, installUpdate, relaunchApp } from '../bridge';
import { logError } from '../diagnostics';
import { useSettings } from './SettingsProvider';
import { STORAGE_KEYS, storageGet, storageSet } from './storage';

export type UpdateTier = 'patch' | 'update';

/** The last check, as remembered in local storage. */
export interface StoredUpdateCheck {
  checkedAt: number;
  state: 'current' | 'available';
  tier: UpdateTier | null;
  version: string;
}

export type UpdateStatus =
  | { phase: 'idle' }
  | { phase: 'checking' }
  | { phase: 'current' }
  | { phase: 'available'; version: string; tier: UpdateTier }
  /** `progress` is the downloaded share in percent, null until the size is known. */
  | { phase: 'installing'; version: string; tier: UpdateTier; progress: number | null }
  | { phase: 'install-failed'; version: string; tier: UpdateTier; error: string }
  | { phase: 'check-failed'; error: string };

/** A check that found nothing is trusted this long before the feed is asked again. */
export const CHECK_REUSE_MS = 30000;

export const TIER_ERROR = 'update manifest tier must be "patch" or "update"';

/** What the desktop shell's updater reports about a newer release. */
export interface FoundUpdate {
  version: string;
  tier?: unknown;
}

export interface UpdaterDeps {
  check(): Promise<FoundUpdate | null>;
  install(onProgress: (downloaded: number, total: number | null) => void): Promise<void>;
  relaunch(): Promise<void>;
  now(): number;
  /** Records a failure in the diagnostic log. */
  logFailure(event: string, detail: string): void;
  /** The running app's version. */
  version: string;
}

export interface Updater {
  status(): UpdateStatus;
  subscribe(listener: () => void): () => void;
  /** Checks the release feed, or reuses a recent check that found nothing; one check runs at a time. */
  check(): Promise<UpdateStatus>;
  /** Installs the update that was found, then relaunches the app. */
  install(): Promise<void>;
  /** After a failed install: checks again, then installs when an update is still available. */
  retryInstall(): Promise<void>;
}

export function readStoredCheck(): StoredUpdateCheck | null {
  const text = storageGet(STORAGE_KEYS.updateCheck);
  if (!text) return null;
  try {
    const value = JSON.parse(text) as Partial<StoredUpdateCheck> | null;
    if (!value || typeof value !== 'object') return null;
    if (typeof value.checkedAt !== 'number' || (value.state !== 'current' && value.state !== 'available')) return null;
    return {
      checkedAt: value.checkedAt,
      state: value.state,
      tier: value.tier === 'patch' || value.tier === 'update' ? value.tier : null,
      version: typeof value.version === 'string' ? value.version : '',
    };
  } catch {
    return null;
  }
}

function storeCheck(check: StoredUpdateCheck): void {
  storageSet(STORAGE_KEYS.updateCheck, JSON.stringify(check));
}

function isTier(value: unknown): value is UpdateTier {
  return value === 'patch' || value === 'update';
}

export function progressPercent(downloaded: number, total: number | null): number | null {
  if (total === null || !(total > 0)) return null;
  return Math.max(0, Math.min(100, Math.round((downloaded / total) * 100)));
}

export function createUpdater(deps: UpdaterDeps): Updater {
  let current: UpdateStatus = { phase: 'idle' };
  let running: Promise<UpdateStatus> | null = null;
  const listeners = new Set<() => void>();

  function set(next: UpdateStatus): UpdateStatus {
    current = next;
    for (const listener of listeners) listener();
    return next;
  }

  async function runCheck(): Promise<UpdateStatus> {
    const stored = readStoredCheck();
    const now = deps.now();
    // A clock set back makes the age negative; that check is not trusted.
    if (stored?.state === 'current' && now >= stored.checkedAt && now - stored.checkedAt < CHECK_REUSE_MS) {
      return set({ phase: 'current' });
    }
    set({ phase: 'checking' });
    try {
      const found = await deps.check();
      if (!found) {
        storeCheck({ checkedAt: deps.now(), state: 'current', tier: null, version: deps.version });
        return set({ phase: 'current' });
      }
      if (!isTier(found.tier)) throw new Error(TIER_ERROR);
      storeCheck({ checkedAt: deps.now(), state: 'available', tier: found.tier, version: found.version });
      return set({ phase: 'available', version: found.version, tier: found.tier });
    } catch (err) {
      if (stored?.state === 'current') return set({ phase: 'current' });
      return set({ phase: 'check-failed', error: errorMessage(err) });
    }
  }

  function check(): Promise<UpdateStatus> {
    if (current.phase === 'installing') return Promise.resolve(current);
    running ??= runCheck().finally(() => {
      running = null;
    });
    return running;
  }

  async function install(): Promise<void> {
    const found = current;
    if (found.phase !== 'available' && found.phase !== 'install-failed') return;
    const { version, tier } = found;
    set({ phase: 'installing', version, tier, progress: null });
    try {
      await deps.install((downloaded, total) => {
        if (current.phase !== 'installing') return;
        const progress = progressPercent(downloaded, total);
        if (progress !== current.progress) set({ ...current, progress });
      });
      await deps.relaunch();
    } catch (err) {
      const error = errorMessage(err);
      deps.logFailure('update:install-failed', error);
      set({ phase: 'install-failed', version, tier, error });
    }
  }

  return {
    status: () => current,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    check,
    install,
    async retryInstall() {
      if (current.phase === 'installing' || current.phase === 'checking') return;
      const status = await check();
      if (status.phase === 'available') await install();
    },
  };
}

/** The page's updater, backed by the desktop shell. */
export const updater: Updater = createUpdater({
  check: () => checkForUpdate(),
  install: (onProgress) => installUpdate(onProgress),
  relaunch: () => relaunchApp(),
  now: () => Date.now(),
  logFailure: (event, detail) => logError(event, detail),
  version: __APP_VERSION__,
});

/** The current update status, re-rendering on every change. */
export function useUpdateStatus(target: Updater = updater): UpdateStatus {
  return useSyncExternalStore(target.subscribe, target.status, target.status);
}

/** The text of the info toast announcing an update found at start-up. */
export function updateReadyToast(version: string, tier: UpdateTier): string {
  return `Tessel ${version} ${tier} is ready. Open Settings > Updates to install.`;
}

let startupCheckStarted = false;

/**
 * Runs one update check per page load when automatic checks are on, and hands
 * the toast text to `notify` when an update is available. Waits for the
 * settings to be read, so a preference kept only by the backend is honoured.
 */
export function useStartupUpdateCheck(notify: (text: string) => void, target: Updater = updater): void {
  const { settings, hydrating } = useSettings();
  const enabled = settings.autoCheckUpdates && !hydrating;
  // `notify` may be a fresh function on every render; the latest one is told.
  const notifyRef = useRef(notify);
  useEffect(() => {
    notifyRef.current = notify;
  });
  useEffect(() => {
    if (!enabled || startupCheckStarted) return;
    startupCheckStarted = true;
    void target.check().then((status) => {
      if (status.phase === 'available') notifyRef.current(updateReadyToast(status.version, status.tier));
    });
  }, [enabled, target]);
}
