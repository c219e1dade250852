import { act } from 'react';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { installFakeShell, removeFakeShell } from '../testShell';
import { DEFAULT_SETTINGS, SETTINGS_KEY, type Settings } from './record';
import { BACKEND_WRITE_DELAY_MS, SettingsProvider, useSettings, type SettingsContextValue } from './SettingsProvider';
import { flush, render } from '../testRender';

let current: SettingsContextValue;

function Probe() {
  current = useSettings();
  return null;
}

const stored = (fields: Partial<Settings>) =>
  JSON.stringify({ ...DEFAULT_SETTINGS, ...fields });

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => {
    resolve = r;
  });
  return { promise, resolve };
}

beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
  removeFakeShell();
});

it('takes the backend copy when local storage is empty, and writes nothing back before it was read', async () => {
  const answer = deferred<string | null>();
  const shell = installFakeShell({
    settings_get: () => answer.promise,
    settings_set: () => null,
  });
  const view = await render(
    <SettingsProvider>
      <Probe />
    </SettingsProvider>,
  );
  await vi.waitFor(() => expect(shell.invoke).toHaveBeenCalledWith('settings_get', { key: SETTINGS_KEY }));
  expect(current.hydrating).toBe(true);

  // A change while the backend is still answering goes nowhere yet.
  await act(async () => current.update({ fontSizePx: 20 }));
  await act(async () => vi.advanceTimersByTime(BACKEND_WRITE_DELAY_MS * 3));
  expect(shell.invoke.mock.calls.map(([command]) => command)).toEqual(['settings_get']);
  expect(localStorage.getItem(SETTINGS_KEY)).toBeNull();

  answer.resolve(stored({ themeId: 'tessel-night', restoreSession: false, fontFamily: 'inter' }));
  await flush();
  expect(current.hydrating).toBe(false);
  expect(current.settings).toMatchObject({ themeId: 'tessel-night', restoreSession: false, fontFamily: 'inter' });
  expect(JSON.parse(localStorage.getItem(SETTINGS_KEY)!)).toEqual(current.settings);

  await act(async () => vi.advanceTimersByTime(BACKEND_WRITE_DELAY_MS));
  expect(shell.invoke.mock.calls.filter(([command]) => command === 'settings_get')).toHaveLength(1);
  expect(shell.invoke).toHaveBeenLastCalledWith('settings_set', {
    key: SETTINGS_KEY,
    value: JSON.stringify(current.settings),
  });
  await view.unmount();
});

it.each([
  ['the backend has no copy', () => null],
  ['the backend copy cannot be read', () => Promise.reject({ code: 'database', message: 'locked' })],
  ['the backend copy is not a record', () => '[]'],
])('keeps the defaults and overwrites neither copy when %s', async (_name, answer) => {
  const shell = installFakeShell({ settings_get: answer, settings_set: () => null });
  const view = await render(
    <SettingsProvider>
      <Probe />
    </SettingsProvider>,
  );
  await vi.waitFor(() => expect(current.hydrating).toBe(false));
  await act(async () => vi.advanceTimersByTime(BACKEND_WRITE_DELAY_MS * 2));
  expect(current.settings).toEqual(DEFAULT_SETTINGS);
  expect(shell.invoke.mock.calls.map(([command]) => command)).toEqual(['settings_get']);
  expect(localStorage.getItem(SETTINGS_KEY)).toBeNull();

  // The first real change is kept in both places.
  await act(async () => current.update({ autoSave: true }));
  await act(async () => vi.advanceTimersByTime(BACKEND_WRITE_DELAY_MS));
  expect(JSON.parse(localStorage.getItem(SETTINGS_KEY)!)).toMatchObject({ autoSave: true });
  expect(shell.invoke).toHaveBeenLastCalledWith('settings_set', expect.objectContaining({ key: SETTINGS_KEY }));
  await view.unmount();
});

it('starts from the local copy without asking the backend, and sends ten quick changes as one write', async () => {
  localStorage.setItem(SETTINGS_KEY, stored({ themeId: 'obsidian-iris', fontFamily: 'geist' }));
  const shell = installFakeShell({ settings_get: () => null, settings_set: () => null });
  const sets = () => shell.invoke.mock.calls.filter(([command]) => command === 'settings_set');
  const view = await render(
    <SettingsProvider>
      <Probe />
    </SettingsProvider>,
  );
  expect(current.settings).toMatchObject({ themeId: 'obsidian-iris', fontFamily: 'geist' });
  expect(current.hydrating).toBe(false);

  // The record read at start is sent once, so a lost backend copy is restored.
  await act(async () => vi.advanceTimersByTime(BACKEND_WRITE_DELAY_MS));
  await vi.waitFor(() => expect(sets()).toHaveLength(1));

  for (let size = 11; size <= 20; size += 1) {
    await act(async () => current.update({ fontSizePx: size }));
    await act(async () => vi.advanceTimersByTime(30));
  }
  expect(JSON.parse(localStorage.getItem(SETTINGS_KEY)!)).toMatchObject({ fontSizePx: 20 });
  expect(sets()).toHaveLength(1);
  await act(async () => vi.advanceTimersByTime(BACKEND_WRITE_DELAY_MS));
  await vi.waitFor(() => expect(sets()).toHaveLength(2));
  expect(JSON.parse((sets()[1]![1] as { value: string }).value)).toMatchObject({ fontSizePx: 20 });

  // A write still pending when the provider goes away is dropped; the local copy has it.
  await act(async () => current.update({ fontSizePx: 14 }));
  await view.unmount();
  await act(async () => vi.advanceTimersByTime(BACKEND_WRITE_DELAY_MS * 2));
  expect(sets()).toHaveLength(2);
  expect(shell.invoke.mock.calls.some(([command]) => command === 'settings_get')).toBe(false);
  expect(JSON.parse(localStorage.getItem(SETTINGS_KEY)!)).toMatchObject({ fontSizePx: 14 });
});

it('resets the whole record to the defaults', async () => {
  localStorage.setItem(SETTINGS_KEY, stored({ themeId: 'ink-copper', shellThemeId: 'black-grey', fontSizePx: 20 }));
  const view = await render(
    <SettingsProvider>
      <Probe />
    </SettingsProvider>,
  );
  await act(async () => current.reset());
  expect(current.settings).toEqual(DEFAULT_SETTINGS);
  expect(JSON.parse(localStorage.getItem(SETTINGS_KEY)!)).toEqual(DEFAULT_SETTINGS);
  await view.unmount();
});

it('refuses to be used outside the provider', async () => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  await expect(render(<Probe />)).rejects.toThrow('useSettings must be used within SettingsProvider');
});
