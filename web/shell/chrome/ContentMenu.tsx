// "Document actions": the menu a right click opens inside the content plane.
// Embedded frames keep their own events, so a right click inside one never
// reaches this menu.
import { useEffect, useState } from 'react';
import { MenuItem, MenuSeparator } from '../commands/Dropdown';
import { isMenuKey, menuPointFor, PopupMenu } from './PopupMenu';

const EDITABLE = '.cm-content, .ProseMirror, [contenteditable="true"], textarea, input';
const NOT_TEXT_INPUTS = new Set(['checkbox', 'radio', 'button']);

/** The editable element a right click landed in, if any. */
export function editableAt(target: Element | null): HTMLElement | null {
  const found = target?.closest<HTMLElement>(EDITABLE) ?? null;
  if (!found) return null;
  if (found instanceof HTMLInputElement && NOT_TEXT_INPUTS.has(found.type)) return null;
  if (target?.closest('[contenteditable="false"]')) return null;
  return found;
}

type TextField = HTMLInputElement | HTMLTextAreaElement;
const isField = (el: Element | null): el is TextField => el instanceof HTMLInputElement || el instanceof HTMLTextAreaElement;

/** A selection counts when it is neither collapsed nor blank. */
export function hasSelection(editable: HTMLElement | null): boolean {
  if (isField(editable)) {
    const { selectionStart, selectionEnd, value } = editable;
    return selectionStart !== null && selectionEnd !== null && value.slice(selectionStart, selectionEnd).trim() !== '';
  }
  const selection = window.getSelection();
  return !!selection && !selection.isCollapsed && selection.toString().trim() !== '';
}

async function pasteInto(editable: HTMLElement): Promise<void> {
  let text: string;
  try {
    text = await navigator.clipboard.readText();
  } catch {
    return;
  }
  editable.focus();
  if (document.execCommand('insertText', false, text)) return;
  if (isField(editable)) {
    const start = editable.selectionStart ?? editable.value.length;
    const end = editable.selectionEnd ?? start;
    editable.setRangeText(text, start, end, 'end');
    editable.dispatchEvent(new Event('input', { bubbles: true }));
  }
}

function selectAllIn(editable: HTMLElement | null, plane: HTMLElement): void {
  if (isField(editable)) {
    editable.focus();
    editable.select();
    return;
  }
  if (editable) {
    editable.focus();
    if (document.execCommand('selectAll')) return;
  }
  const range = document.createRange();
  range.selectNodeContents(editable ?? plane);
  const selection = window.getSelection();
  selection?.removeAllRanges();
  selection?.addRange(range);
}

interface Opened {
  x: number;
  y: number;
  editable: HTMLElement | null;
  selected: boolean;
  /** Opened from the keyboard: the element that had focus, which gets it back before an action runs. */
  from: HTMLElement | null;
}

/** Where the keyboard's menu appears: at the caret or selection when there is one in `target`, else on `target`. */
function keyboardPoint(target: Element): { x: number; y: number } {
  const selection = window.getSelection();
  if (selection && selection.rangeCount > 0 && target.contains(selection.anchorNode)) {
    const rect = selection.getRangeAt(0).getBoundingClientRect?.();
    if (rect && (rect.width > 0 || rect.height > 0)) return { x: rect.left, y: rect.bottom };
  }
  return menuPointFor(target);
}

export interface ContentContextMenuProps {
  /** The content plane; right clicks elsewhere are left alone. */
  plane(): HTMLElement | null;
  /** Copies the active document's text; only given when its format's text can be replaced. */
  onCopyContents?: (() => void) | null;
}

export function ContentContextMenu({ plane, onCopyContents }: ContentContextMenuProps) {
  const [opened, setOpened] = useState<Opened | null>(null);

  useEffect(() => {
    const onContextMenu = (event: MouseEvent) => {
      const root = plane();
      const target = event.target as Element | null;
      if (!root || !target || !root.contains(target)) return;
      event.preventDefault();
      const editable = editableAt(target);
      setOpened({ x: event.clientX, y: event.clientY, editable, selected: hasSelection(editable), from: null });
    };
    const onKeyDown = (event: KeyboardEvent) => {
      const root = plane();
      const target = document.activeElement;
      if (event.defaultPrevented || !isMenuKey(event) || !root || !target || !root.contains(target)) return;
      event.preventDefault();
      const editable = editableAt(target);
      const at = keyboardPoint(target);
      setOpened({ ...at, editable, selected: hasSelection(editable), from: target instanceof HTMLElement ? target : null });
    };
    window.addEventListener('contextmenu', onContextMenu);
    window.addEventListener('keydown', onKeyDown);
    return () => {
      window.removeEventListener('contextmenu', onContextMenu);
      window.removeEventListener('keydown', onKeyDown);
    };
  }, [plane]);

  if (!opened) return null;
  const { editable, selected } = opened;
  const run = (close: () => void, action: () => void) => () => {
    // The edit commands act where the focus is: back in the document first.
    opened.from?.focus({ preventScroll: true });
    action();
    close();
  };
  return (
    <PopupMenu
      key={`${opened.x},${opened.y}`}
      label="Document actions"
      name="content"
      x={opened.x}
      y={opened.y}
      width={176}
      estimatedHeight={260}
      takeFocus={opened.from !== null}
      onClose={() => setOpened(null)}
    >
      {(close) => (
        <>
          {editable ? (
            <MenuItem disabled={!selected} onRun={run(close, () => document.execCommand('cut'))}>
              Cut
            </MenuItem>
          ) : null}
          <MenuItem disabled={!selected} onRun={run(close, () => document.execCommand('copy'))}>
            Copy
          </MenuItem>
          {editable ? <MenuItem onRun={run(close, () => void pasteInto(editable))}>Paste</MenuItem> : null}
          <MenuSeparator />
          <MenuItem
            onRun={run(close, () => {
              const root = plane();
              if (root) selectAllIn(editable, root);
            })}
          >
            Select all
          </MenuItem>
          {onCopyContents ? <MenuItem onRun={run(close, onCopyContents)}>Copy contents</MenuItem> : null}
        </>
      )}
    </PopupMenu>
  );
}
