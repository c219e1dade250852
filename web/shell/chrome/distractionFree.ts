// Distraction-free reading: the sidebar, title bar and status bar step aside
// until the user leaves with the same shortcut or Escape.
import { useCallback, useEffect, useRef, useState } from 'react';
import { shortcutLabel } from '../commands/platform';
import { toast } from '../toasts';

export function distractionFreeMessage(mac?: boolean): string {
  return `Distraction-free — press ${shortcutLabel('Esc', mac)} or ${shortcutLabel('Ctrl+Shift+F', mac)} to exit`;
}

/** Put on the layout root while the mode is on (`tl-distraction-free`). */
export const DISTRACTION_FREE_CLASS = 'tl-distraction-free';

export interface DistractionFreeOptions {
  /**
   * Whether Escape may leave the mode now; answer false while a settings,
   * palette, help or URL dialog is open (Escape belongs to it then).
   */
  canLeaveWithEscape?: () => boolean;
}

export interface DistractionFree {
  active: boolean;
  /** The command behind Ctrl+Shift+F. */
  toggle(): void;
  exit(): void;
  /** `DISTRACTION_FREE_CLASS` while active, else "". */
  className: string;
}

export function useDistractionFree({ canLeaveWithEscape }: DistractionFreeOptions = {}): DistractionFree {
  const [active, setActive] = useState(false);
  const allowed = useRef(canLeaveWithEscape);
  useEffect(() => {
    allowed.current = canLeaveWithEscape;
  });

  const current = useRef(false);
  const set = useCallback((on: boolean) => {
    current.current = on;
    setActive(on);
  }, []);

  const toggle = useCallback(() => {
    const on = !current.current;
    set(on);
    if (on) toast(distractionFreeMessage());
  }, [set]);
  const exit = useCallback(() => set(false), [set]);

  useEffect(() => {
    if (!active) return undefined;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented) return;
      if (allowed.current && !allowed.current()) return;
      set(false);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [active, set]);

  return { active, toggle, exit, className: active ? DISTRACTION_FREE_CLASS : '' };
}
