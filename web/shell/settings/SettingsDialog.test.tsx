import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, removeFakeShell } from '../testShell';
import { fontStack } from '../theme/engine';
import { AboutSection } from './AboutSection';
import { DEFAULT_SETTINGS, SETTINGS_KEY, type Settings } from './record';
import { resolveSection, SettingsDialog } from './SettingsDialog';
import { SettingsProvider, useSettings, type SettingsContextValue } from './SettingsProvider';
import { buttonByText, byLabel, choose, click, flush, press, render, typeInto } from '../testRender';
import { createUpdater, type UpdaterDeps } from './updates';

let current: SettingsContextValue;

function Probe() {
  current = useSettings();
  return null;
}

function withSettings(fields: Partial<Settings> = {}): void {
  localStorage.setItem(SETTINGS_KEY, JSON.stringify({ ...DEFAULT_SETTINGS, ...fields }));
}

async function openDialog(props: { initialSection?: string; onClose?: () => void } = {}) {
  const onClose = props.onClose ?? vi.fn();
  const tree = (open: boolean) => (
    <SettingsProvider>
      <Probe />
      <SettingsDialog open={open} onClose={onClose} initialSection={props.initialSection} />
    </SettingsProvider>
  );
  const view = await render(tree(true));
  await flush();
  const dialog = document.querySelector<HTMLElement>('[role="dialog"]')!;
  return { ...view, dialog, onClose, close: () => view.rerender(tree(false)) };
}

function shownSection(): string | null {
  return document.querySelector('[data-tl-settings-section]')?.getAttribute('data-tl-settings-section') ?? null;
}

beforeEach(() => {
  localStorage.clear();
  document.body.replaceChildren();
});

afterEach(() => {
  removeFakeShell();
  delete (navigator as { clipboard?: unknown }).clipboard;
});

describe('the dialog', () => {
  it('opens on About as a labelled modal and switches between its sections', async () => {
    withSettings();
    const { dialog, unmount } = await openDialog();
    expect(dialog.getAttribute('aria-modal')).toBe('true');
    expect(document.getElementById(dialog.getAttribute('aria-labelledby')!)?.textContent).toBe('Settings');
    expect(shownSection()).toBe('about');
    expect(dialog.textContent).toContain(`Tessel ${__APP_VERSION__}`);
    expect(dialog.textContent).toContain('Look for a newer release.');
    expect(dialog.contains(document.activeElement)).toBe(true);

    const nav = [...dialog.querySelectorAll('[data-tl-settings-nav]')].map((el) => el.textContent);
    expect(nav).toEqual(['About', 'Diagnostics', 'Theme', 'Typography', 'Editor', 'Privacy']);

    for (const [id, title, description] of [
      ['theme', 'Theme', 'Choose the surfaces and accents used across Tessel.'],
      ['typography', 'Typography', 'Set interface and document reading type.'],
      ['editor', 'Editor', 'Control writing and source-editing behavior.'],
      ['privacy', 'Privacy', 'Choose what Tessel remembers on this device.'],
      ['diagnostics', 'Diagnostics', 'Local troubleshooting information and support tools.'],
    ]) {
      await click(dialog.querySelector(`[data-tl-settings-nav="${id}"]`));
      expect(shownSection()).toBe(id);
      const section = dialog.querySelector('[data-tl-settings-section]')!;
      expect(section.querySelector('h3')?.textContent).toBe(title);
      expect(section.textContent).toContain(description);
      expect(dialog.querySelector(`[data-tl-settings-nav="${id}"]`)?.getAttribute('aria-current')).toBe('page');
    }
    await unmount();
  });

  it('drives the preferences of each section', async () => {
    withSettings();
    const { dialog, unmount } = await openDialog({ initialSection: 'Editor' });
    await click(byLabel(dialog, 'Extra large source editor size (16px)'));
    await click(byLabel(dialog, 'Spell check off'));
    await click(byLabel(dialog, 'Auto save on'));
    expect(current.settings).toMatchObject({ sourceFontSizePx: 16, spellcheck: false, autoSave: true });
    expect(byLabel(dialog, 'Spell check off').getAttribute('aria-pressed')).toBe('true');

    await click(dialog.querySelector('[data-tl-settings-nav="privacy"]'));
    const writeText = vi.fn(async (_text: string) => {});
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    localStorage.setItem('tl.diagnostics', JSON.stringify([{ t: '2026-01-02T03:04:05.000Z', kind: 'event', msg: 'open:start' }]));
    await click(dialog.querySelector('[data-tl-privacy-copy]'));
    await flush();
    expect(dialog.querySelector('[data-tl-privacy-copy]')?.textContent).toBe('copied');
    expect(writeText.mock.calls[0]?.[0]).toContain('open:start');
    await click(dialog.querySelector('[data-tl-privacy-clear]'));
    await flush();
    expect(dialog.querySelector('[data-tl-privacy-clear]')?.textContent).toBe('cleared');
    expect(JSON.parse(localStorage.getItem('tl.diagnostics') ?? '[]')).toEqual([]);
    await click(byLabel(dialog, 'Session restore off'));
    await click(byLabel(dialog, 'Diagnostic log off'));
    expect(current.settings).toMatchObject({ restoreSession: false, diagnostics: false });

    // The diagnostics section follows the switch made in Privacy.
    await click(dialog.querySelector('[data-tl-settings-nav="diagnostics"]'));
    expect(dialog.querySelector('[data-tl-diagnostics]')?.getAttribute('data-tl-diagnostics')).toBe('off');

    await click(dialog.querySelector('[data-tl-settings-nav="typography"]'));
    await click(byLabel(dialog, 'XL reading size (20px)'));
    await click(byLabel(dialog, 'High reading contrast'));
    expect(current.settings).toMatchObject({ fontSizePx: 20, contrast: 'high' });
    await click(buttonByText(dialog, 'Reset to defaults'));
    expect(current.settings).toEqual(DEFAULT_SETTINGS);
    await unmount();
  });

  it('closes on Escape, on the close button and on a click outside, and gives focus back', async () => {
    withSettings();
    const opener = document.createElement('button');
    document.body.appendChild(opener);
    opener.focus();
    const onClose = vi.fn();
    const { dialog, close, unmount } = await openDialog({ onClose });
    expect(document.activeElement).not.toBe(opener);

    await press(document.activeElement!, 'Escape');
    await click(byLabel(dialog, 'Close settings'));
    await act(async () => {
      dialog.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    });
    expect(onClose).toHaveBeenCalledTimes(2);
    await act(async () => {
      dialog.parentElement!.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    });
    expect(onClose).toHaveBeenCalledTimes(3);

    await close();
    expect(document.activeElement).toBe(opener);
    expect(document.querySelector('[role="dialog"]')?.hasAttribute('inert')).toBe(true);
    // The window stays for its closing animation, then goes.
    await act(() => new Promise((resolve) => setTimeout(resolve, 120)));
    expect(document.querySelector('[role="dialog"]')).toBeNull();
    await unmount();
  });

  it('keeps Tab inside the dialog', async () => {
    withSettings();
    const { dialog, unmount } = await openDialog({ initialSection: 'editor' });
    const focusable = [...dialog.querySelectorAll<HTMLElement>('button, input, select, a[href]')];
    const first = focusable[0]!;
    const last = focusable[focusable.length - 1]!;
    last.focus();
    expect((await press(last, 'Tab')).defaultPrevented).toBe(true);
    expect(document.activeElement).toBe(first);
    expect((await press(first, 'Tab', { shiftKey: true })).defaultPrevented).toBe(true);
    expect(document.activeElement).toBe(last);

    // Focus pulled outside comes back in.
    const outside = document.createElement('button');
    document.body.appendChild(outside);
    await act(async () => outside.focus());
    expect(dialog.contains(document.activeElement)).toBe(true);
    await unmount();
  });

  it.each([
    [undefined, 'about'],
    ['updates', 'about'],
    ['Privacy', 'privacy'],
    ['typography', 'typography'],
    ['nowhere', 'about'],
  ])('opens the section asked for as %s on %s', (asked, section) => {
    expect(resolveSection(asked)).toBe(section);
  });
});

describe('the theme section', () => {
  it('discards a custom shell, body and accents when a preset is chosen', async () => {
    withSettings({ themeId: 'tessel-paper' });
    const { dialog, unmount } = await openDialog({ initialSection: 'theme' });
    const preset = byLabel<HTMLSelectElement>(dialog, 'Preset');
    expect(preset.value).toBe('custom');

    await click(byLabel(dialog, 'Shell: Black & Grey'));
    await click(byLabel(dialog, 'Interface accent: Teal'));
    expect(current.settings).toMatchObject({ shellThemeId: 'black-grey', primaryAccentId: 'teal' });
    expect(byLabel(dialog, 'Shell: Black & Grey').getAttribute('aria-pressed')).toBe('true');
    expect(byLabel(dialog, 'Interface accent: Teal').getAttribute('aria-pressed')).toBe('true');

    await choose(preset, 'tessel-night');
    expect(current.settings).toMatchObject({
      themeId: 'tessel-night',
      shellThemeId: null,
      bodyThemeId: null,
      primaryAccentId: null,
      secondaryAccentId: null,
    });
    expect(preset.value).toBe('tessel-night');
    expect(byLabel(dialog, 'Shell: Tessel Night').getAttribute('aria-pressed')).toBe('true');
    expect(buttonByText(dialog, 'Dark').getAttribute('aria-pressed')).toBe('true');
    // With no accent chosen, the one matching the preset's own colour is marked.
    expect(byLabel(dialog, 'Interface accent: Tessel blue').getAttribute('aria-pressed')).toBe('true');

    await choose(preset, 'black-shell-parchment-body');
    expect(current.settings).toMatchObject({
      themeId: 'parchment-sienna',
      bodyThemeId: 'parchment-sienna',
      shellThemeId: 'black-grey',
      primaryAccentId: 'blue',
      secondaryAccentId: 'sage',
    });
    expect(preset.value).toBe('black-shell-parchment-body');
    expect(buttonByText(dialog, 'Light').getAttribute('aria-pressed')).toBe('true');

    await click(buttonByText(dialog, 'Dark'));
    expect(current.settings).toMatchObject({ themeId: 'tessel-night', shellThemeId: null, bodyThemeId: null });
    await unmount();
  });
});

describe('the typography section', () => {
  it('takes a system font typed into the field on Enter and offers the installed families', async () => {
    let answerFonts!: (families: string[]) => void;
    const fonts = new Promise<string[]>((resolve) => (answerFonts = resolve));
    const shell = installFakeShell({ list_system_fonts: () => fonts, settings_set: () => null });
    withSettings();
    const { dialog, unmount } = await openDialog({ initialSection: 'typography' });
    const system = dialog.querySelector('[data-tl-font="system"]')!;
    expect(system.getAttribute('aria-pressed')).toBe('false');
    expect(dialog.querySelector('[data-tl-font="spline-sans-mono"]')?.getAttribute('aria-pressed')).toBe('true');

    const field = byLabel<HTMLInputElement>(dialog, 'System font family');
    const offered = () =>
      [...(document.getElementById(field.getAttribute('list')!)?.children ?? [])].map((o) => o.getAttribute('value'));
    await vi.waitFor(() => expect(shell.invoke).toHaveBeenCalledWith('list_system_fonts'));
    answerFonts(['Georgia', 'Menlo']);
    await flush();
    expect(offered()).toEqual(['Georgia', 'Menlo']);
    await typeInto(field, '  ');
    await press(field, 'Enter');
    expect(current.settings.fontFamily).toBe('spline-sans-mono');

    await typeInto(field, 'Georgia');
    await press(field, 'Enter');
    expect(current.settings.fontFamily).toBe('Georgia');
    expect(fontStack(current.settings.fontFamily)).toBe('"Georgia", system-ui, sans-serif');
    expect(system.getAttribute('aria-pressed')).toBe('true');
    expect(dialog.querySelector('[data-tl-font="spline-sans-mono"]')?.getAttribute('aria-pressed')).toBe('false');

    await click(dialog.querySelector('[data-tl-font="inter"]'));
    expect(current.settings.fontFamily).toBe('inter');
    await unmount();
  });

  it('starts the field with a system font already chosen', async () => {
    withSettings({ fontFamily: 'Cascadia Code' });
    const { dialog, unmount } = await openDialog({ initialSection: 'typography' });
    expect(byLabel<HTMLInputElement>(dialog, 'System font family').value).toBe('Cascadia Code');
    expect(dialog.querySelector('[data-tl-font="system"]')?.getAttribute('aria-pressed')).toBe('true');
    await unmount();
  });
});

describe('the app updates panel', () => {
  function deps(overrides: Partial<UpdaterDeps>): UpdaterDeps {
    return {
      check: async () => null,
      install: async () => {},
      relaunch: async () => {},
      now: () => Date.now(),
      logFailure: () => {},
      version: __APP_VERSION__,
      ...overrides,
    };
  }

  async function panel(updater: ReturnType<typeof createUpdater>) {
    withSettings();
    const view = await render(
      <SettingsProvider>
        <Probe />
        <AboutSection updater={updater} />
      </SettingsProvider>,
    );
    return { ...view, panel: view.container.querySelector<HTMLElement>('[data-tl-updates]')! };
  }

  it('offers a found release, shows a failed install and tries again', async () => {
    let finishInstall!: () => void;
    const install = vi
      .fn<UpdaterDeps['install']>()
      .mockRejectedValueOnce({ code: 'io', message: 'permission denied' })
      .mockImplementationOnce(() => new Promise<void>((resolve) => (finishInstall = resolve)));
    const relaunch = vi.fn(async () => {});
    const updater = createUpdater(deps({ check: async () => ({ version: '2.0.0', tier: 'update' }), install, relaunch }));
    const { panel: root, unmount } = await panel(updater);

    await click(buttonByText(root, 'Check for updates'));
    await flush();
    expect(root.textContent).toContain('Tessel update 2.0.0 is ready.');

    await click(buttonByText(root, 'Install & relaunch'));
    await flush();
    expect(root.textContent).toContain("The update downloaded, but Tessel couldn't replace the installed app.");
    expect(root.querySelector('[data-tl-update-error]')?.textContent).toBe('permission denied');

    await click(buttonByText(root, 'Try install again'));
    await flush();
    expect(root.textContent).toContain('Installing 2.0.0...');
    expect(buttonByText(root, 'Installing...').disabled).toBe(true);
    await act(async () => finishInstall());
    await flush();
    expect(relaunch).toHaveBeenCalledTimes(1);
    await unmount();
  });

  it('says so when nothing newer exists or the releases cannot be checked', async () => {
    const check = vi
      .fn<UpdaterDeps['check']>()
      .mockResolvedValueOnce(null)
      .mockRejectedValueOnce(new Error('offline'));
    const { panel: root, unmount } = await panel(createUpdater(deps({ check })));
    await click(buttonByText(root, 'Check for updates'));
    await flush();
    expect(root.textContent).toContain('You’re up to date.');
    expect(root.getAttribute('data-tl-update-state')).toBe('current');

    localStorage.removeItem('tl.updateCheck.v1');
    await click(buttonByText(root, 'Check for updates'));
    await flush();
    expect(root.textContent).toContain("Couldn't check releases.");
    expect(root.textContent).toContain('Look for a newer release.');

    const toggle = byLabel(root, 'Automatic update checks');
    expect(toggle.getAttribute('aria-checked')).toBe('false');
    await click(toggle);
    expect(current.settings.autoCheckUpdates).toBe(true);
    expect(toggle.getAttribute('aria-checked')).toBe('true');
    await unmount();
  });
});
