import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, removeFakeShell } from './testShell';

type WindowModule = typeof import('./window');
let win: WindowModule;

beforeEach(async () => {
  vi.resetModules();
  win = await import('./window');
  vi.spyOn(console, 'info').mockImplementation(() => {});
});

afterEach(() => {
  vi.useRealTimers();
  document.documentElement.style.removeProperty('--ink');
  removeFakeShell();
});

// Lets the bridge finish loading the shell API and the pending promise chains run.
async function settle(): Promise<void> {
  await vi.dynamicImportSettled();
  for (let i = 0; i < 5; i++) await Promise.resolve();
}

describe('showWindowOnce', () => {
  it('paints the fallback background, then shows, only once per page', async () => {
    const shell = installFakeShell();
    await Promise.all([win.showWindowOnce(), win.showWindowOnce()]);
    await win.showWindowOnce();
    expect(shell.call.mock.calls).toEqual([['set_background_color', { color: '#F7F3EC' }], ['show_window']]);
  });

  it('paints the current ink colour when the theme has set one', async () => {
    const shell = installFakeShell();
    document.documentElement.style.setProperty('--ink', '#111722');
    await win.showWindowOnce();
    expect(shell.call.mock.calls[0]).toEqual(['set_background_color', { color: '#111722' }]);
  });

  it('still shows when the background colour or the pre-show step fails', async () => {
    const shell = installFakeShell();
    shell.call.mockImplementation(async (name: string) => {
      if (name === 'set_background_color') throw 'no such colour';
      return undefined;
    });
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const preShow = vi.fn(() => {
      throw new Error('pre-show broke');
    });
    await win.showWindowOnce(preShow);
    expect(preShow).toHaveBeenCalledOnce();
    expect(shell.callNames()).toEqual(['set_background_color', 'show_window']);
  });

  it('runs the pre-show step between painting and showing', async () => {
    const shell = installFakeShell();
    // Recorded inside the step, checked outside it: the window swallows the step's own errors.
    let seenDuringStep: string[] = [];
    const preShow = vi.fn(() => {
      seenDuringStep = [...shell.callNames()];
    });
    await win.showWindowOnce(preShow);
    expect(preShow).toHaveBeenCalledOnce();
    expect(seenDuringStep).toEqual(['set_background_color']);
    expect(shell.callNames()).toEqual(['set_background_color', 'show_window']);
  });

  it('does nothing outside the desktop app', async () => {
    await expect(win.showWindowOnce()).resolves.toBeUndefined();
  });
});

describe('revealWindowAtStart', () => {
  it('shows at once when no setup recovery runs, and the fallback does not show twice', async () => {
    vi.useFakeTimers();
    const shell = installFakeShell({ is_setup_restore_active: () => false });
    win.revealWindowAtStart();
    win.revealWindowAtStart();
    await settle();
    expect(shell.callNames()).toEqual(['set_background_color', 'show_window']);
    await vi.advanceTimersByTimeAsync(win.SHOW_FALLBACK_MS);
    expect(shell.callNames()).toEqual(['set_background_color', 'show_window']);
    expect(shell.invoke).toHaveBeenCalledTimes(1);
  });

  it('tries again at the fallback when the shell refused the first show', async () => {
    vi.useFakeTimers();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const shell = installFakeShell({ is_setup_restore_active: () => false });
    let refusals = 1;
    shell.call.mockImplementation(async (name: string) => {
      if (name === 'show_window' && refusals-- > 0) throw 'window not ready';
      return undefined;
    });
    win.revealWindowAtStart();
    await settle();
    expect(shell.callNames()).toEqual(['set_background_color', 'show_window']);
    await vi.advanceTimersByTimeAsync(win.SHOW_FALLBACK_MS);
    expect(shell.callNames()).toEqual(['set_background_color', 'show_window', 'set_background_color', 'show_window']);
    await win.showWindowOnce();
    expect(shell.callNames()).toHaveLength(4);
  });

  it('shows when is_setup_restore_active fails', async () => {
    vi.useFakeTimers();
    const shell = installFakeShell({});
    win.revealWindowAtStart();
    await settle();
    expect(shell.callNames()).toContain('show_window');
  });

  it('keeps the window hidden for 30 s while setup recovery runs', async () => {
    vi.useFakeTimers();
    const shell = installFakeShell({ is_setup_restore_active: () => true });
    win.revealWindowAtStart();
    await settle();
    expect(console.info).toHaveBeenCalledWith('[tessel] app:hidden-deferred: waiting for installer Finish');
    await vi.advanceTimersByTimeAsync(win.SETUP_DEFER_MS - 1);
    expect(shell.callNames()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(shell.callNames()).toEqual(['set_background_color', 'show_window']);
    expect(console.info).toHaveBeenCalledWith('[tessel] app:hidden-deferred:fallback: 30000ms elapsed');
  });

  it('does not show again after the setup flow showed the window', async () => {
    vi.useFakeTimers();
    const shell = installFakeShell({ is_setup_restore_active: () => true });
    win.revealWindowAtStart();
    await settle();
    await vi.advanceTimersByTimeAsync(5000);
    await win.showWindowOnce();
    await vi.advanceTimersByTimeAsync(win.SETUP_DEFER_MS);
    expect(shell.callNames()).toEqual(['set_background_color', 'show_window']);
    expect(console.info).not.toHaveBeenCalledWith(expect.stringContaining('app:hidden-deferred:fallback'));
  });
});
