import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { installFakeShell, removeFakeShell } from './testShell';

// Fresh modules per test: the once-per-page guards live at module level.
async function mount() {
  vi.resetModules();
  const [{ StrictMode, createElement }, { createRoot }, { App }, { SettingsProvider }] = await Promise.all([
    import('react'),
    import('react-dom/client'),
    import('./App'),
    import('./settings'),
  ]);
  const container = document.createElement('div');
  document.body.replaceChildren(container);
  const root = createRoot(container);
  root.render(createElement(StrictMode, null, createElement(SettingsProvider, null, createElement(App))));
  return { container, unmount: () => root.unmount() };
}

async function found<T extends Element>(find: () => T | null): Promise<T> {
  return vi.waitFor(() => {
    const element = find();
    if (!element) throw new Error('not there yet');
    return element;
  });
}

beforeEach(() => {
  vi.spyOn(console, 'info').mockImplementation(() => {});
});

afterEach(removeFakeShell);

it('shows the workspace with the empty state in a plain browser', async () => {
  const { container, unmount } = await mount();
  await found(() => container.querySelector('[data-tl-workspace]'));
  await found(() => container.querySelector('[data-tl-empty-state]'));
  expect(container.querySelectorAll('[data-tl-tab]')).toHaveLength(0);
  unmount();
});

it('reveals the window once, in the theme ink, after the first frame is laid out', async () => {
  // A dark theme, whose ink is not the colour the window falls back to.
  localStorage.setItem('tl.settings.v1', JSON.stringify({ themeId: 'tessel-night' }));
  const shell = installFakeShell({ is_setup_restore_active: () => false, initial_open_paths: () => [] });
  const { unmount } = await mount();
  const reveal = () => shell.call.mock.calls.filter(([name]) => name === 'set_background_color' || name === 'show_window');
  await vi.waitFor(() => expect(reveal().map(([name]) => name)).toEqual(['set_background_color', 'show_window']));
  expect(reveal()[0]![1]).toEqual({ color: '#111722' });
  // Later frames do not show it again.
  await new Promise((resolve) => setTimeout(resolve, 50));
  expect(reveal()).toHaveLength(2);
  unmount();
  localStorage.clear();
});

it('opens the settings from the sidebar button and with Ctrl+comma, and Escape closes them', async () => {
  const { container, unmount } = await mount();
  const dialog = () => document.querySelector('[role="dialog"][data-tl-settings]');
  const button = await found(() => container.querySelector<HTMLButtonElement>('button[aria-label="Settings"]'));
  expect(dialog()).toBeNull();

  button.click();
  await vi.waitFor(() => expect(dialog()).not.toBeNull());
  dialog()!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
  await vi.waitFor(() => expect(dialog()).toBeNull());

  window.dispatchEvent(new KeyboardEvent('keydown', { key: ',', ctrlKey: true, bubbles: true }));
  await vi.waitFor(() => expect(dialog()).not.toBeNull());
  unmount();
});
