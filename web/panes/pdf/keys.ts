// The viewer's keys while it is active: Ctrl or Cmd with "=" or "+" zooms in,
// with "-" zooms out, with "0" fits the width; never while typing in a field.

export type ZoomKey = 'in' | 'out' | 'fit-width';

export function zoomKeyOf(event: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey'>): ZoomKey | null {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return null;
  switch (event.key) {
    case '=':
    case '+':
      return 'in';
    case '-':
      return 'out';
    case '0':
      return 'fit-width';
    default:
      return null;
  }
}

/** Whether keys pressed in `target` belong to text entry. */
export function isTyping(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (target.closest('input, textarea, select')) return true;
  return (target instanceof HTMLElement && target.isContentEditable === true) || target.closest('[contenteditable]:not([contenteditable="false"])') !== null;
}
