import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { click, press, render, type Rendered } from '../testRender';
import { HELP_EXIT_MS, ShortcutsHelp } from './ShortcutsHelp';

describe('ShortcutsHelp', () => {
  let view: Rendered | null = null;
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(async () => {
    await view?.unmount();
    view = null;
    vi.useRealTimers();
    document.body.innerHTML = '';
  });

  const dialog = () => document.querySelector<HTMLElement>('[role="dialog"]')!;
  const row = (action: string) => [...document.querySelectorAll('[data-tl-help-row]')].find((el) => el.querySelector('dt')!.textContent === action)!;
  const caps = (action: string) => [...row(action).querySelectorAll('kbd')].map((kbd) => kbd.textContent);

  it('lists the sections and writes each key in its own cap, with the platform symbols', async () => {
    view = await render(<ShortcutsHelp onClose={() => {}} mac />);
    expect(document.getElementById(dialog().getAttribute('aria-labelledby')!)!.textContent).toBe('Keyboard shortcuts');
    expect([...dialog().querySelectorAll('h3')].map((h) => h.textContent)).toEqual(['Files & tabs', 'Edit & save', 'View', 'Inspect']);
    expect(document.querySelectorAll('[data-tl-help-row]')).toHaveLength(24);
    expect(caps('Reopen closed tab')).toEqual(['⌘', '⇧', 'T']);
    expect(caps('Close find / dialog / help')).toEqual(['esc']);
    expect(caps('Jump to tab (9 = last)')).toEqual(['⌘', '1–9']);
  });

  it('keeps Linux key names elsewhere', async () => {
    view = await render(<ShortcutsHelp onClose={() => {}} mac={false} />);
    expect(caps('Open devtools')).toEqual(['Ctrl', 'Alt', 'I']);
  });

  it.each([
    ['Escape', async () => void (await press(document.activeElement ?? document.body, 'Escape'))],
    ['the ✕ button', async () => click(document.querySelector('[aria-label="Close"]'))],
    [
      'the backdrop',
      async () =>
        act(async () => {
          document.querySelector('[aria-label="Close keyboard shortcuts"]')!.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
        }),
    ],
  ])('closes on %s after the exit animation', async (_name, dismiss) => {
    const onClose = vi.fn();
    view = await render(<ShortcutsHelp onClose={onClose} mac={false} />);
    await dismiss();
    expect(onClose).not.toHaveBeenCalled();
    await act(async () => vi.advanceTimersByTime(HELP_EXIT_MS));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('keeps focus inside while open and gives it back on closing', async () => {
    const before = document.createElement('button');
    document.body.appendChild(before);
    before.focus();
    view = await render(<ShortcutsHelp onClose={() => {}} mac={false} />);
    const close = document.querySelector<HTMLElement>('[aria-label="Close"]')!;
    expect(document.activeElement).toBe(close);
    await press(close, 'Tab');
    expect(document.activeElement).toBe(close);
    await view.unmount();
    view = null;
    expect(document.activeElement).toBe(before);
  });
});
