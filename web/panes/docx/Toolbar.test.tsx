import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { byLabel, buttonByText, click, render, type Rendered } from '../../shell/testRender';
import { NO_FORMATTING, type Formatting } from './commands';
import { edgeMask, Toolbar, type ToolbarContext } from './Toolbar';

let shown: Rendered | null = null;
beforeEach(() => {
  vi.stubGlobal(
    'ResizeObserver',
    class {
      observe() {}
      disconnect() {}
    },
  );
});
afterEach(async () => {
  await shown?.unmount();
  shown = null;
});

function context(formatting: Partial<Formatting> = {}, extra: Partial<ToolbarContext> = {}): ToolbarContext {
  const run = () => vi.fn();
  return {
    disabled: false,
    formatting: { ...NO_FORMATTING, ...formatting },
    styles: [
      { id: 'Normal', name: 'Normal' },
      { id: 'Heading1', name: 'Heading 1' },
    ],
    canUndo: true,
    canRedo: false,
    zoom: 1,
    outline: false,
    toggleOutline: run(),
    undo: run(),
    redo: run(),
    applyStyle: run(),
    setFont: run(),
    setSize: run(),
    toggle: run(),
    setColour: run(),
    setHighlight: run(),
    clearFormatting: run(),
    align: run(),
    list: run(),
    indent: run(),
    outdent: run(),
    insertTable: run(),
    insertImage: run(),
    insertLink: run(),
    insertPageBreak: run(),
    insertTOC: run(),
    pageSetup: run(),
    zoomBy: run(),
    resetZoom: run(),
    ...extra,
  };
}

async function show(c: ToolbarContext) {
  shown = await render(<Toolbar context={c} />);
  return shown.container;
}

/** Opens the drop-down titled `title` and answers its menu. */
async function open(root: HTMLElement, title: string): Promise<HTMLElement> {
  await click(byLabel(root, title));
  return document.querySelector<HTMLElement>('[data-tl-menu]')!;
}

describe('the Word toolbar', () => {
  it('sends the size chosen in the list in half-points', async () => {
    const c = context();
    const menu = await open(await show(c), 'Font size');
    await click(buttonByText(menu, '11'));
    expect(c.setSize).toHaveBeenCalledWith(22);
  });

  it.each<[string, Partial<Formatting>, string, string, string]>([
    ['a selection of 21 half-points', { fontSize: 21, fontFamily: 'Georgia', styleId: 'Heading1' }, 'Heading 1', 'Georgia', '11'],
    ['a style the list does not name shows its id', { styleId: 'Quote' }, 'Quote', 'Font', 'Size'],
    ['no formatting', {}, 'Normal', 'Font', 'Size'],
  ])('%s: style, font and size labels', async (_name, formatting, style, font, size) => {
    const root = await show(context(formatting));
    expect([byLabel(root, 'Paragraph style'), byLabel(root, 'Font family'), byLabel(root, 'Font size')].map((b) => b.textContent?.replace('▾', '').trim())).toEqual([style, font, size]);
  });

  it.each<[string | null, string]>([
    [null, 'Align left'],
    ['start', 'Align left'],
    ['center', 'Align center'],
    ['end', 'Align right'],
    ['both', 'Justify'],
  ])('alignment %s shows %s pressed, and only it', async (alignment, pressed) => {
    const root = await show(context({ alignment }));
    const on = ['Align left', 'Align center', 'Align right', 'Justify'].filter((title) => byLabel(root, title).getAttribute('aria-pressed') === 'true');
    expect(on).toEqual([pressed]);
  });

  it('shows character formatting pressed from the selection and toggles it', async () => {
    const c = context({ bold: true, subscript: true });
    const root = await show(c);
    expect(['Bold (Ctrl+B)', 'Italic (Ctrl+I)', 'Subscript'].map((title) => byLabel(root, title).getAttribute('aria-pressed'))).toEqual(['true', 'false', 'true']);
    await click(byLabel(root, 'Italic (Ctrl+I)'));
    expect(c.toggle).toHaveBeenCalledWith('italic');
  });

  it('disables every control while the editor is not ready', async () => {
    const root = await show(context({}, { disabled: true }));
    const enabled = [...root.querySelectorAll('button')].filter((b) => !b.disabled).map((b) => b.title);
    expect(enabled).toEqual([]);
  });

  it('offers redo only when there is something to redo', async () => {
    const root = await show(context());
    expect([byLabel<HTMLButtonElement>(root, 'Undo (Ctrl+Z)').disabled, byLabel<HTMLButtonElement>(root, 'Redo (Ctrl+Y)').disabled]).toEqual([false, true]);
  });

  it('inserts the table picked on the grid, naming its size while pointing', async () => {
    const c = context();
    const menu = await open(await show(c), 'Insert table');
    const label = () => menu.querySelector('[data-tl-table-size]')!.textContent;
    expect(label()).toBe('Insert table');
    expect(menu.querySelectorAll('[data-tl-table-cell]')).toHaveLength(80);
    const cell = menu.querySelector('[data-tl-table-cell="3x4"]')!;
    await act(async () => cell.dispatchEvent(new MouseEvent('mouseover', { bubbles: true })));
    expect(label()).toBe('3 × 4');
    await click(cell);
    expect(c.insertTable).toHaveBeenCalledWith(3, 4);
  });

  it('names the colours, sends them as Word writes them, and clears', async () => {
    const c = context();
    let menu = await open(await show(c), 'Text color');
    await click(byLabel(menu, 'Teal'));
    expect(c.setColour).toHaveBeenCalledWith('1F9C9C');
    menu = await open(shown!.container, 'Highlight');
    await click(buttonByText(menu, 'No highlight'));
    expect(c.setHighlight).toHaveBeenCalledWith(null);
  });
});

describe('the ends of a toolbar row wider than the pane', () => {
  it.each<[boolean, boolean, string | undefined]>([
    [false, false, undefined],
    [false, true, 'linear-gradient(to right, black, black calc(100% - 28px), transparent)'],
    [true, true, 'linear-gradient(to right, transparent, black 28px, black calc(100% - 28px), transparent)'],
    [true, false, 'linear-gradient(to right, transparent, black 28px, black)'],
  ])('controls hidden before: %s, after: %s fade that end', (before, after, mask) => {
    expect(edgeMask({ before, after })).toBe(mask);
  });
});
