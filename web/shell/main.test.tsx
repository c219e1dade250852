import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { installFakeShell, removeFakeShell } from './testShell';

const BOOT_RING = '<div id="tl-boot"><div class="ring"></div></div>';

beforeEach(() => {
  vi.resetModules();
  vi.spyOn(console, 'info').mockImplementation(() => {});
  document.body.innerHTML = `<div id="root">${BOOT_RING}</div>`;
});

afterEach(removeFakeShell);

it('leaves a bare page alone: no UI, no shell calls', async () => {
  const shell = installFakeShell({ is_setup_restore_active: () => false, initial_open_paths: () => [] });
  window.__TESSEL_BARE__ = true;
  await import('./main');
  await vi.dynamicImportSettled();
  await new Promise((resolve) => setTimeout(resolve, 0));
  expect(document.getElementById('root')!.innerHTML).toBe(BOOT_RING);
  expect(shell.invoke).not.toHaveBeenCalled();
  expect(shell.call).not.toHaveBeenCalled();
  expect(shell.listen).not.toHaveBeenCalled();
});

it('refuses to start without #root', async () => {
  document.body.innerHTML = '';
  await expect(import('./main')).rejects.toThrow('Missing #root');
});

it('replaces the boot ring with the app and cancels the webview context menu', async () => {
  await import('./main');
  await vi.waitFor(() => expect(document.getElementById('root')!.textContent).toContain('No documents open'));
  expect(document.getElementById('tl-boot')).toBeNull();
  const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
  document.getElementById('root')!.dispatchEvent(event);
  expect(event.defaultPrevented).toBe(true);
});
