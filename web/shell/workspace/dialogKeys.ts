// The keys every dialog shares: focus moves in when it opens, Tab and
// Shift+Tab cycle inside it, Escape closes it, and focus goes back to where it
// was when it closes.
import { useCallback, useEffect, useRef, useState, type RefObject } from 'react';

export const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/**
 * Tab, with or without Shift. WebKitGTK reports Shift+Tab with the key
 * "Unidentified" (the toolkit's left-tab key has no DOM name); the physical
 * key still says Tab.
 */
export function isTabKey(event: Pick<KeyboardEvent, 'key'> & { code?: string }): boolean {
  return event.key === 'Tab' || event.code === 'Tab';
}

/** The elements Tab visits inside `root`, in document order; inert parts are skipped. */
export function focusables(root: ParentNode): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((el) => !el.closest('[inert], [hidden]'));
}

/** The element Tab (or Shift+Tab with `back`) moves to from `current`, wrapping at both ends. */
export function cycleFocus(items: readonly HTMLElement[], current: Element | null, back: boolean): HTMLElement | null {
  if (items.length === 0) return null;
  const index = current ? items.indexOf(current as HTMLElement) : -1;
  if (back) return items[index <= 0 ? items.length - 1 : index - 1]!;
  return items[index < 0 || index === items.length - 1 ? 0 : index + 1]!;
}

/** Where each open pop-up gives focus back when it goes. */
const open = new Map<Element, { previous: HTMLElement | null }>();

/**
 * Gives focus back to `previous` as a pop-up (`root`) goes, unless something
 * else has taken it meanwhile (an item that opened another dialog keeps it).
 * A pop-up opened from inside this one (a palette command showing a dialog)
 * inherits `previous`, so focus ends where it was before the first.
 */
export function returnFocus(previous: HTMLElement | null, root: Element | null): void {
  if (root) {
    open.delete(root);
    for (const entry of open.values()) {
      if (entry.previous && (root.contains(entry.previous) || !entry.previous.isConnected)) entry.previous = previous;
    }
  }
  const now = document.activeElement;
  const untaken = now === null || now === document.body || (root?.contains(now) ?? false) || !now.isConnected;
  if (untaken && previous?.isConnected) previous.focus();
}

/** Records what `root` gives focus back to; `returnFocus` reads the latest. */
function opened(root: Element, previous: HTMLElement | null): { previous: HTMLElement | null } {
  const entry = { previous };
  open.set(root, entry);
  return entry;
}

export interface DialogKeysOptions {
  /** Escape was pressed: the dialog starts closing. */
  onEscape(): void;
  /** While false the keys are off (a dialog playing its exit); the focus goes back when it turns false. */
  active?: boolean;
  /** A selector for the element to focus first; otherwise the first focusable one. */
  initialFocus?: string;
  /**
   * `capture` (default): Escape is taken before any other handler, so nothing
   * behind the dialog reacts to it. `bubble`: controls inside the dialog that
   * use Escape themselves (an open menu) get it first; it closes the dialog
   * only when none of them prevented its default.
   */
  escape?: 'capture' | 'bubble';
  /** Focus that lands outside the dialog while it is open is brought back in. */
  holdFocus?: boolean;
}

/**
 * Installs the dialog keys on `panel` while the dialog is active. On closing,
 * focus returns to the element that had it before, unless something else has
 * taken it meanwhile (an item that opened another dialog keeps it there).
 */
export function useDialogKeys(panel: RefObject<HTMLElement | null>, options: DialogKeysOptions): void {
  const { active = true, initialFocus, escape = 'capture', holdFocus = false } = options;
  const onEscape = useRef(options.onEscape);
  useEffect(() => {
    onEscape.current = options.onEscape;
  });

  useEffect(() => {
    if (!active) return undefined;
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const root = panel.current;
    const entry = root ? opened(root, previous) : { previous };
    const first = (initialFocus ? root?.querySelector<HTMLElement>(initialFocus) : null) ?? (root ? focusables(root)[0] : null);
    (first ?? root)?.focus();

    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') {
        if (escape === 'bubble' && event.defaultPrevented) return;
        event.preventDefault();
        event.stopPropagation();
        onEscape.current();
        return;
      }
      if (!isTabKey(event) || !root) return;
      event.preventDefault();
      cycleFocus(focusables(root), document.activeElement, event.shiftKey)?.focus();
    };
    const onFocusIn = (event: FocusEvent) => {
      if (root && event.target instanceof Node && !root.contains(event.target)) (focusables(root)[0] ?? root).focus();
    };
    const capture = escape === 'capture';
    const target: Window | Document = capture ? window : document;
    target.addEventListener('keydown', onKey as EventListener, capture);
    if (holdFocus) document.addEventListener('focusin', onFocusIn);
    return () => {
      target.removeEventListener('keydown', onKey as EventListener, capture);
      if (holdFocus) document.removeEventListener('focusin', onFocusIn);
      returnFocus(entry.previous, root);
    };
  }, [active, initialFocus, escape, holdFocus, panel]);
}

/**
 * A pop-up that plays its exit before it goes: `leave` starts the exit once
 * (later calls are ignored), then calls the latest `onGone` and `then`.
 */
export function useExit(onGone: () => void, exitMs: number): { leaving: boolean; leave(then?: () => void): void } {
  const [leaving, setLeaving] = useState(false);
  const latest = useRef(onGone);
  useEffect(() => {
    latest.current = onGone;
  });
  const started = useRef(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(
    () => () => {
      if (timer.current !== null) clearTimeout(timer.current);
    },
    [],
  );
  const leave = useCallback(
    (then?: () => void) => {
      if (started.current) return;
      started.current = true;
      setLeaving(true);
      timer.current = setTimeout(() => {
        timer.current = null;
        latest.current();
        then?.();
      }, exitMs);
    },
    [exitMs],
  );
  return { leaving, leave };
}
