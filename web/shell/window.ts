// Making the hidden native window visible. The window is created hidden so the
// user never sees an empty frame; the UI reveals it once its first frame is
// ready, and exactly once per page.
import { isDesktop, isSetupRestoreActive, shellCall } from './bridge';
import { logEvent, markSinceStart } from './diagnostics';

/** Background of the light default theme, used when `--ink` cannot be read. */
export const FALLBACK_INK = '#F7F3EC';
/** A second try in case the first show failed. */
export const SHOW_FALLBACK_MS = 3000;
/** How long a running setup-recovery flow may keep the window hidden. */
export const SETUP_DEFER_MS = 30000;

// Once showing has begun, further calls do nothing; a show the shell refused
// leaves the window hidden, so a later call (the fallback) may try again.
let state: 'hidden' | 'showing' | 'shown' = 'hidden';
let revealStarted = false;
let markShown: () => void = () => {};
const shown = new Promise<void>((resolve) => {
  markShown = resolve;
});

/**
 * Settles once the window is on screen (at once outside the desktop app). Work that would hold
 * up the first frame waits for it.
 */
export function whenShown(): Promise<void> {
  return isDesktop() ? shown : Promise.resolve();
}

function currentInk(): string {
  try {
    const ink = getComputedStyle(document.documentElement).getPropertyValue('--ink').trim();
    return ink || FALLBACK_INK;
  } catch {
    return FALLBACK_INK;
  }
}

/**
 * Shows the native window, at most once per page: paints the native background
 * in the current ink colour first (so the frame does not flash), runs `preShow`,
 * then shows. Outside the desktop app it does nothing.
 */
export async function showWindowOnce(preShow?: () => void | Promise<void>): Promise<void> {
  if (state !== 'hidden') return;
  state = 'showing';
  if (!isDesktop()) {
    state = 'shown';
    markShown();
    return;
  }
  try {
    await shellCall('set_background_color', { color: currentInk() });
  } catch {
    // A wrong background colour is better than a window that never shows.
  }
  if (preShow) {
    try {
      await preShow();
    } catch (err) {
      console.error('[tessel] pre-show step failed', err);
    }
  }
  try {
    await shellCall('show_window');
  } catch (err) {
    state = 'hidden';
    console.error('[tessel] showing the window failed', err);
    return;
  }
  state = 'shown';
  markShown();
  markSinceStart('app:shown');
}

/**
 * Reveals the window at start-up, once per page. While a setup-recovery flow is
 * running the flow shows the window itself when it is done; after 30 s it is
 * shown anyway.
 */
export function revealWindowAtStart(): void {
  if (revealStarted) return;
  revealStarted = true;
  void isSetupRestoreActive().then((active) => {
    if (!active) {
      void showWindowOnce();
      setTimeout(() => void showWindowOnce(), SHOW_FALLBACK_MS);
      return;
    }
    logEvent('app:hidden-deferred', 'waiting for installer Finish');
    setTimeout(() => {
      if (state !== 'hidden') return;
      logEvent('app:hidden-deferred:fallback', `${SETUP_DEFER_MS}ms elapsed`);
      void showWindowOnce();
    }, SETUP_DEFER_MS);
  });
}
