import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { render, type Rendered } from '../testRender';
import { documentMenus, DocumentMenus } from './DocumentMenus';
import { activeDoc, context, fakeDocxMenu, fakeHost } from './testHost';

const shape = (menus: ReturnType<typeof documentMenus>) =>
  Object.fromEntries(menus.map((menu) => [menu.label, menu.items.map((item) => (item.checked ? `✓${item.title}` : item.title))]));

describe('documentMenus', () => {
  it.each([
    ['txt', { File: ['Save', 'Save As…', 'Print'], Edit: ['Undo', 'Redo', 'Cut', 'Copy', 'Paste', 'Select all'], View: ['✓Spell check', '✓Word wrap'] }],
    ['md', { File: ['Save', 'Save As…', 'Export as HTML…', 'Export as plain text…', 'Copy rendered Markdown (for sharing)', 'Print'], Edit: ['Undo', 'Redo', 'Cut', 'Copy', 'Paste', 'Select all'], View: ['✓Preview', 'Source', '✓Spell check', '✓Word wrap'] }],
    ['html', { File: ['Save', 'Save As…', 'Print'], Edit: ['Undo', 'Redo', 'Cut', 'Copy', 'Paste', 'Select all'], View: ['Interactive', '✓Safe', '✓Spell check', '✓Word wrap'] }],
    ['pdf', { File: ['Print'] }],
    ['web', {}],
  ] as const)('for %s', (format, expected) => {
    expect(shape(documentMenus(context({ active: activeDoc(format) }), false))).toEqual(expected);
  });

  it('gives a Word document whose pane registered its menu the Word set', () => {
    const menus = documentMenus(context({ active: activeDoc('docx'), docxMenu: fakeDocxMenu() }), false);
    expect(shape(menus)).toEqual({
      File: ['Save', 'Save As…', 'Page setup…', 'Print'],
      Format: ['Bold', 'Italic', 'Underline', 'Strikethrough', 'Superscript', 'Subscript', 'Clear formatting'],
      Insert: ['Table (3 × 3)', 'Image…', 'Link…', 'Page break', 'Table of contents'],
    });
    expect(menus.map((menu) => [menu.title, menu.accelerator, menu.panelWidth])).toEqual([
      ['File (Alt+F)', 'F', 176],
      ['Format (Alt+O)', 'O', 158],
      ['Insert (Alt+N)', 'N', 170],
    ]);
  });

  it('writes the hints with the platform symbols on macOS', () => {
    const [file] = documentMenus(context({ active: activeDoc('md') }), true);
    expect(file!.title).toBe('File (⌥+F)');
    expect(file!.items.find((item) => item.title === 'Save As…')!.hint).toBe('⌘+⇧+S');
    const [linuxFile] = documentMenus(context({ active: activeDoc('md') }), false);
    expect(linuxFile!.items.find((item) => item.title === 'Save As…')!.hint).toBe('Ctrl+Shift+S');
  });
});

describe('DocumentMenus', () => {
  let view: Rendered | null = null;
  afterEach(async () => {
    await view?.unmount();
    view = null;
    document.body.innerHTML = '';
  });

  async function pressOn(target: Element) {
    await act(async () => {
      target.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true, button: 0 }));
    });
  }

  const item = (text: string) =>
    [...document.querySelectorAll('[role^="menuitem"]')].find((el) => el.querySelector('[data-tl-menu-label]')!.textContent!.replace('✓', '') === text)!;

  it('runs a Word format command from its menu and closes the menu', async () => {
    const docx = fakeDocxMenu();
    view = await render(<DocumentMenus host={fakeHost()} context={context({ active: activeDoc('docx'), docxMenu: docx })} mac={false} />);
    await pressOn(view.container.querySelector('[aria-label="Format (Alt+O)"]')!);
    await pressOn(item('Bold'));
    expect(docx.format).toHaveBeenCalledWith('bold');
    expect(document.querySelector('[role="menu"]')).toBeNull();
    await pressOn(view.container.querySelector('[aria-label="Insert (Alt+N)"]')!);
    await pressOn(item('Table (3 × 3)'));
    expect(docx.insertTable).toHaveBeenCalledWith(3, 3);
  });

  it('dispatches undo for the editor panes and toggles word wrap', async () => {
    const host = fakeHost();
    const undo = vi.fn();
    window.addEventListener('tessel:undo', undo);
    view = await render(<DocumentMenus host={host} context={context({ active: activeDoc('txt') })} mac={false} />);
    await pressOn(view.container.querySelector('[aria-label="Edit (Alt+E)"]')!);
    await pressOn(item('Undo'));
    window.removeEventListener('tessel:undo', undo);
    expect(undo).toHaveBeenCalledTimes(1);
    await pressOn(view.container.querySelector('[aria-label="View (Alt+V)"]')!);
    expect(item('Word wrap').getAttribute('aria-checked')).toBe('true');
    await pressOn(item('Word wrap'));
    expect(host.updateSettings).toHaveBeenCalledWith({ wordWrap: false });
  });

  it('draws nothing for a URL tab or without a document', async () => {
    view = await render(<DocumentMenus host={fakeHost()} context={context({ active: activeDoc('web', 'web:https://a.test') })} mac={false} />);
    expect(view.container.innerHTML).toBe('');
  });
});
