import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { installFakeShell, removeFakeShell } from './testShell';

// Fresh modules per test: the once-per-page guards live at module level.
async function mount({ fresh = true } = {}) {
  if (fresh) vi.resetModules();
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

function listedPaths(container: HTMLElement): string[] {
  return [...container.querySelectorAll('[data-tl-open-paths] li')].map((li) => li.getAttribute('data-tl-path') ?? '');
}

beforeEach(() => {
  vi.spyOn(console, 'info').mockImplementation(() => {});
});

afterEach(removeFakeShell);

it('lists the paths the backend kept for it, then each opened file, once each', async () => {
  const shell = installFakeShell({
    is_setup_restore_active: () => false,
    initial_open_paths: () => ['/home/u/notes/plan.md', '/tmp/Quarter report.pdf'],
  });
  const { container, unmount } = await mount();

  await vi.waitFor(() => expect(listedPaths(container)).toEqual(['/home/u/notes/plan.md', '/tmp/Quarter report.pdf']));
  const first = container.querySelector('[data-tl-path="/home/u/notes/plan.md"]')!;
  expect(first.textContent).toBe('plan.md/home/u/notes/plan.md');
  expect(container.textContent).not.toContain('No documents open');

  await vi.waitFor(() => expect(shell.listenerCount('open-file')).toBe(1));
  shell.emit('open-file', '/srv/site/index.html');
  shell.emit('open-file', '/tmp/Quarter report.pdf');
  shell.emit('open-file', { path: '/not/a/string' });
  await vi.waitFor(() => expect(listedPaths(container)).toHaveLength(3));
  expect(listedPaths(container)).toEqual(['/home/u/notes/plan.md', '/tmp/Quarter report.pdf', '/srv/site/index.html']);

  // Strict mode runs effects twice; the backend is still asked only once.
  const commands = shell.invoke.mock.calls.map(([command]) => command);
  expect(commands.filter((c) => c === 'initial_open_paths')).toHaveLength(1);
  await vi.waitFor(() => expect(shell.callNames()).toEqual(['set_background_color', 'show_window']));

  unmount();
  expect(shell.listenerCount('open-file')).toBe(0);

  // A remount on the same page shows the kept paths again without asking the backend twice.
  const again = await mount({ fresh: false });
  await vi.waitFor(() => expect(listedPaths(again.container)).toEqual(['/home/u/notes/plan.md', '/tmp/Quarter report.pdf']));
  expect(shell.invoke.mock.calls.filter(([command]) => command === 'initial_open_paths')).toHaveLength(1);
  again.unmount();
});

it('shows the empty state in a plain browser', async () => {
  const { container } = await mount();
  await vi.waitFor(() => expect(container.textContent).toContain('No documents open'));
  expect(container.querySelector('h1')?.textContent).toBe('Tessel');
  expect(listedPaths(container)).toEqual([]);
  expect(container.querySelector('[data-tl-open-paths]')).not.toBeNull();
});

it('opens the settings from its button and with Ctrl+comma, and Escape closes them', async () => {
  const { container, unmount } = await mount();
  const dialog = () => document.querySelector('[role="dialog"]');
  expect(dialog()).toBeNull();

  const button = await vi.waitFor(() => {
    const found = container.querySelector<HTMLButtonElement>('button[aria-label="Settings"]');
    if (!found) throw new Error('no settings button yet');
    return found;
  });
  button.click();
  await vi.waitFor(() => expect(dialog()).not.toBeNull());
  dialog()!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
  await vi.waitFor(() => expect(dialog()).toBeNull());

  window.dispatchEvent(new KeyboardEvent('keydown', { key: ',', ctrlKey: true, bubbles: true }));
  await vi.waitFor(() => expect(dialog()).not.toBeNull());
  unmount();
});
