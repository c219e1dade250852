import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { click, press, render, typeInto, type Rendered } from '../testRender';
import { CommandPalette, PALETTE_EXIT_MS } from './CommandPalette';
import { paletteItems } from './paletteItems';
import { activeDoc, context, fakeDocxMenu, fakeHost } from './testHost';

const labels = (items: { label: string }[]) => items.map((item) => item.label);

describe('paletteItems', () => {
  it('lists tabs, then recent files by stem, then the commands, with platform hints', () => {
    const ctx = context(
      { recent: [{ token: '/notes/plan.md', displayName: 'plan.md', format: 'md' }], settings: { wordWrap: true, spellcheck: true, contrast: 'normal' } },
      1,
    );
    const items = paletteItems(ctx, fakeHost(), true);
    expect(labels(items).slice(0, 10)).toEqual([
      'Tab 1',
      'plan',
      'New text document',
      'Open file…',
      'Open URL…',
      'Reopen closed tab',
      'Settings',
      'Keyboard shortcuts',
      'Contrast: High',
      'Word wrap: Off',
    ]);
    expect(items.map((item) => item.hint).slice(0, 10)).toEqual(['open tab', 'recent', '⌘+N', '⌘+O', 'web', '⌘+⇧+T', undefined, '?', 'typography', 'editor']);
    expect(labels(items).filter((label) => label.startsWith('Theme: '))).toHaveLength(4);
    expect(labels(items)).not.toContain('Save');
  });

  it.each([
    ['md', ['Copy document contents', 'Copy rendered Markdown (for sharing)', 'Duplicate as draft', 'Export as HTML…', 'Export as plain text…', 'Save', 'Save As…', 'Print', 'View: Preview', 'View: Source']],
    ['html', ['Copy document contents', 'Duplicate as draft', 'Save', 'Save As…', 'Print', 'View: Interactive', 'View: Safe']],
    ['pdf', ['Print']],
    ['docx', ['Save', 'Save As…', 'Print']],
  ] as const)('offers the document commands that apply to %s', (format, expected) => {
    const ctx = context({ active: activeDoc(format), docxMenu: format === 'docx' ? fakeDocxMenu() : null });
    const all = labels(paletteItems(ctx, fakeHost(), false));
    const themes = all.filter((label) => label.startsWith('Theme: '));
    expect(all.slice(all.indexOf(themes[themes.length - 1]!) + 1)).toEqual(expected);
  });

  it('flips the settings the toggles name', () => {
    const host = fakeHost();
    const ctx = context({ settings: { wordWrap: false, spellcheck: true, contrast: 'high' } });
    const items = paletteItems(ctx, host, false);
    items.find((item) => item.label === 'Contrast: Normal')!.run();
    items.find((item) => item.label === 'Word wrap: On')!.run();
    expect(host.updateSettings.mock.calls).toEqual([[{ contrast: 'normal' }], [{ wordWrap: true }]]);
  });
});

describe('CommandPalette', () => {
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

  const input = () => document.querySelector<HTMLInputElement>('[data-tl-palette-input]')!;
  const rows = () => [...document.querySelectorAll<HTMLElement>('[role="option"]')];
  const exit = () => act(async () => vi.advanceTimersByTime(PALETTE_EXIT_MS));

  async function open() {
    const host = fakeHost();
    const onClose = vi.fn();
    const ctx = context({ active: activeDoc('md') }, 2);
    view = await render(<CommandPalette items={paletteItems(ctx, host, false)} onClose={onClose} />);
    return { host, onClose };
  }

  it('focuses the input, ranks the rows as the query is typed and runs the highlighted one on Enter', async () => {
    const { host, onClose } = await open();
    expect(document.activeElement).toBe(input());
    expect(input().getAttribute('role')).toBe('combobox');
    await typeInto(input(), 'sa');
    const texts = rows().map((row) => row.firstElementChild!.textContent);
    expect(texts.slice(0, 2)).toEqual(['Save', 'Save As…']);
    expect(texts).not.toContain('Settings');
    await press(input(), 'ArrowUp'); // stays on the first row
    expect(rows()[0]!.getAttribute('aria-selected')).toBe('true');
    await press(input(), 'ArrowDown');
    expect(input().getAttribute('aria-activedescendant')).toBe(rows()[1]!.id);
    await press(input(), 'Enter');
    expect(host.saveAs).not.toHaveBeenCalled();
    await exit();
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(host.saveAs).toHaveBeenCalledWith('/docs/a.md');
    expect(host.save).not.toHaveBeenCalled();
  });

  it('says so when nothing matches, and Enter then runs nothing', async () => {
    const { host, onClose } = await open();
    await typeInto(input(), 'zzzz');
    expect(document.querySelector('[data-tl-palette-empty]')?.textContent).toBe('No matches.');
    await press(input(), 'Enter');
    await exit();
    expect(onClose).not.toHaveBeenCalled();
    expect(Object.values(host).every((fn) => fn.mock.calls.length === 0)).toBe(true);
  });

  it('highlights the row under the pointer and runs a clicked row', async () => {
    const { host } = await open();
    await act(async () => {
      rows()[1]!.dispatchEvent(new MouseEvent('mousemove', { bubbles: true }));
    });
    expect(rows()[1]!.getAttribute('aria-selected')).toBe('true');
    await click(rows()[1]!);
    await exit();
    expect(host.activate).toHaveBeenCalledWith('/t2');
  });

  it('closes on Escape and on the backdrop without running anything', async () => {
    const { host, onClose } = await open();
    await press(input(), 'Escape');
    await exit();
    expect(onClose).toHaveBeenCalledTimes(1);
    await view!.unmount();
    view = null;

    const second = await open();
    await act(async () => {
      document.querySelector('[data-tl-palette-backdrop]')!.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    });
    await exit();
    expect(second.onClose).toHaveBeenCalledTimes(1);
    expect(host.activate).not.toHaveBeenCalled();
  });
});
