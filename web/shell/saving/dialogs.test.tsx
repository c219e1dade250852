import { afterEach, describe, expect, it, vi } from 'vitest';
import { buttonByText, click, render, type Rendered } from '../testRender';
import { SaveChangesDialog, UnsavedChangesDialog } from './dialogs';

let view: Rendered | null = null;
afterEach(async () => {
  await view?.unmount();
  view = null;
});

function dialog(name: string): HTMLElement {
  const el = document.querySelector<HTMLElement>(`[data-tl-dialog="${name}"]`);
  if (!el) throw new Error(`no dialog ${name}`);
  return el;
}

describe('Save changes?', () => {
  it('asks with the tab title and answers with each button', async () => {
    const onAnswer = vi.fn();
    view = await render(<SaveChangesDialog title="Weekly plan" onAnswer={onAnswer} />);
    const el = dialog('save-changes');
    expect(el.getAttribute('role')).toBe('alertdialog');
    expect(el.textContent).toContain('Save changes?');
    expect(el.textContent).toContain('“Weekly plan” has unsaved changes. Save before closing?');
    expect(document.activeElement).toBe(buttonByText(el, 'Save'));
    for (const [label, choice] of [
      ['Cancel', 'cancel'],
      ["Don't save", 'discard'],
      ['Save', 'save'],
    ]) {
      await click(buttonByText(el, label!));
      expect(onAnswer).toHaveBeenLastCalledWith(choice);
    }
  });
});

describe('Unsaved changes', () => {
  it('lists the edited documents and quits only on request', async () => {
    const onQuit = vi.fn();
    const onCancel = vi.fn();
    view = await render(<UnsavedChangesDialog names={['m.md', 'Weekly plan']} onQuit={onQuit} onCancel={onCancel} />);
    const el = dialog('unsaved-changes');
    expect(el.getAttribute('role')).toBe('alertdialog');
    expect(el.textContent).toContain('Quit anyway?');
    expect([...el.querySelectorAll('[data-tl-unsaved-list] li')].map((li) => li.textContent)).toEqual(['m.md', 'Weekly plan']);
    await click(buttonByText(el, 'Cancel'));
    expect(onCancel).toHaveBeenCalledTimes(1);
    expect(onQuit).not.toHaveBeenCalled();
    await click(buttonByText(el, 'Quit without saving'));
    expect(onQuit).toHaveBeenCalledTimes(1);
  });
});
