import { act } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { SETTINGS_KEY, DEFAULT_SETTINGS } from './record';
import { SettingsProvider } from './SettingsProvider';
import { STORAGE_KEYS } from './storage';
import { flush, render } from '../testRender';
import {
  CHECK_REUSE_MS,
  createUpdater,
  readStoredCheck,
  TIER_ERROR,
  useStartupUpdateCheck,
  type FoundUpdate,
  type UpdaterDeps,
} from './updates';

const NOW = 1_700_000_000_000;

function fakeDeps(overrides: Partial<UpdaterDeps> = {}) {
  const deps = {
    check: vi.fn<UpdaterDeps['check']>(async () => null),
    install: vi.fn<UpdaterDeps['install']>(async () => {}),
    relaunch: vi.fn<UpdaterDeps['relaunch']>(async () => {}),
    now: vi.fn(() => NOW),
    logFailure: vi.fn<UpdaterDeps['logFailure']>(),
    version: '1.4.0',
    ...overrides,
  };
  return deps;
}

function storeCheck(state: 'current' | 'available', ageMs: number): void {
  localStorage.setItem(
    STORAGE_KEYS.updateCheck,
    JSON.stringify({ checkedAt: NOW - ageMs, state, tier: null, version: '1.4.0' }),
  );
}

beforeEach(() => localStorage.clear());

describe('checking', () => {
  it.each([
    ['a check that found nothing just now', 'current', CHECK_REUSE_MS - 1, 0],
    ['a check that found nothing 30 s ago', 'current', CHECK_REUSE_MS, 1],
    ['a check that found an update just now', 'available', 0, 1],
    ['a check stamped in the future', 'current', -5_000, 1],
  ] as const)('after %s asks the feed %i time(s)', async (_name, state, age, asks) => {
    storeCheck(state, age);
    const deps = fakeDeps();
    const updater = createUpdater(deps);
    await expect(updater.check()).resolves.toEqual({ phase: 'current' });
    expect(deps.check).toHaveBeenCalledTimes(asks);
  });

  it('remembers a check that found nothing, with the running version', async () => {
    const updater = createUpdater(fakeDeps());
    await updater.check();
    expect(readStoredCheck()).toEqual({ checkedAt: NOW, state: 'current', tier: null, version: '1.4.0' });
  });

  it.each(['patch', 'update'] as const)('offers a %s release and remembers it', async (tier) => {
    const updater = createUpdater(fakeDeps({ check: async () => ({ version: '1.5.0', tier }) }));
    await expect(updater.check()).resolves.toEqual({ phase: 'available', version: '1.5.0', tier });
    expect(updater.status()).toEqual({ phase: 'available', version: '1.5.0', tier });
    expect(readStoredCheck()).toEqual({ checkedAt: NOW, state: 'available', tier, version: '1.5.0' });
  });

  it.each<[string, () => Promise<FoundUpdate | null>, string]>([
    ['a release without a tier', async () => ({ version: '1.5.0', tier: '' }), TIER_ERROR],
    ['a release of another tier', async () => ({ version: '1.5.0', tier: 'major' }), TIER_ERROR],
    ['an unreachable feed', () => Promise.reject({ code: 'network', message: 'feed unreachable' }), 'feed unreachable'],
  ])('fails on %s unless the last check found nothing', async (_name, check, error) => {
    const fresh = createUpdater(fakeDeps({ check }));
    await expect(fresh.check()).resolves.toEqual({ phase: 'check-failed', error });
    expect(readStoredCheck()).toBeNull();

    // A stale "nothing found" still stands when the feed cannot answer.
    storeCheck('current', CHECK_REUSE_MS * 10);
    const known = createUpdater(fakeDeps({ check }));
    await expect(known.check()).resolves.toEqual({ phase: 'current' });
    expect(readStoredCheck()?.checkedAt).toBe(NOW - CHECK_REUSE_MS * 10);
  });

  it('runs one check at a time and reports progress to subscribers', async () => {
    let answer!: (found: FoundUpdate | null) => void;
    const deps = fakeDeps({ check: vi.fn(() => new Promise<FoundUpdate | null>((r) => (answer = r))) });
    const updater = createUpdater(deps);
    const seen: string[] = [];
    updater.subscribe(() => seen.push(updater.status().phase));
    const first = updater.check();
    const second = updater.check();
    expect(updater.status()).toEqual({ phase: 'checking' });
    answer(null);
    await Promise.all([first, second]);
    expect(deps.check).toHaveBeenCalledTimes(1);
    expect(seen).toEqual(['checking', 'current']);
  });
});

describe('installing', () => {
  it('tracks the downloaded share, then relaunches', async () => {
    const progress: (number | null)[] = [];
    const deps = fakeDeps({
      check: async () => ({ version: '1.5.0', tier: 'patch' }),
      install: vi.fn(async (onProgress) => {
        for (const [downloaded, total] of [
          [10, null],
          [0, 300],
          [100, 300],
          [299, 300],
          [300, 300],
        ] as const) {
          onProgress(downloaded, total);
          const status = updater.status();
          progress.push(status.phase === 'installing' ? status.progress : -1);
        }
      }),
    });
    const updater = createUpdater(deps);
    await updater.check();
    await updater.install();
    expect(progress).toEqual([null, 0, 33, 100, 100]);
    expect(deps.relaunch).toHaveBeenCalledTimes(1);
    expect(deps.logFailure).not.toHaveBeenCalled();
  });

  it('logs a failed install, keeps the release, and installs again after a fresh check', async () => {
    const deps = fakeDeps({
      check: vi.fn(async () => ({ version: '1.5.0', tier: 'update' })),
      install: vi.fn().mockRejectedValueOnce('rename refused: read-only volume').mockResolvedValueOnce(undefined),
    });
    const updater = createUpdater(deps);
    await updater.check();
    await updater.install();
    expect(updater.status()).toEqual({
      phase: 'install-failed',
      version: '1.5.0',
      tier: 'update',
      error: 'rename refused: read-only volume',
    });
    expect(deps.logFailure).toHaveBeenCalledWith('update:install-failed', 'rename refused: read-only volume');
    expect(deps.relaunch).not.toHaveBeenCalled();

    await updater.retryInstall();
    expect(deps.check).toHaveBeenCalledTimes(2);
    expect(deps.install).toHaveBeenCalledTimes(2);
    expect(deps.relaunch).toHaveBeenCalledTimes(1);
  });

  it('does not install again when the fresh check finds nothing', async () => {
    const deps = fakeDeps({
      check: vi.fn<UpdaterDeps['check']>().mockResolvedValueOnce({ version: '1.5.0', tier: 'patch' }).mockResolvedValue(null),
      install: vi.fn().mockRejectedValue(new Error('disk full')),
    });
    const updater = createUpdater(deps);
    await updater.check();
    await updater.install();
    await updater.retryInstall();
    expect(updater.status()).toEqual({ phase: 'current' });
    expect(deps.install).toHaveBeenCalledTimes(1);
  });
});

describe('the start-up check', () => {
  function Startup({ updater, notify }: { updater: ReturnType<typeof createUpdater>; notify: (text: string) => void }) {
    useStartupUpdateCheck(notify, updater);
    return null;
  }

  it('runs once per page when automatic checks are on and announces what it found', async () => {
    localStorage.setItem(SETTINGS_KEY, JSON.stringify({ ...DEFAULT_SETTINGS, autoCheckUpdates: true }));
    const deps = fakeDeps({ check: vi.fn(async () => ({ version: '1.5.0', tier: 'patch' })) });
    const updater = createUpdater(deps);
    const notify = vi.fn();
    const first = await render(
      <SettingsProvider>
        <Startup updater={updater} notify={notify} />
      </SettingsProvider>,
    );
    await flush();
    expect(notify.mock.calls).toEqual([['Tessel 1.5.0 patch is ready. Open Settings > Updates to install.']]);
    await first.unmount();

    const again = await render(
      <SettingsProvider>
        <Startup updater={updater} notify={notify} />
      </SettingsProvider>,
    );
    await act(async () => {});
    expect(deps.check).toHaveBeenCalledTimes(1);
    await again.unmount();
  });
});
