// Short outcomes as toasts: any module (the shell or a pane) publishes one with `toast`; the toast
// area subscribes and shows them.
export type ToastKind = 'info' | 'success' | 'error';

export interface Toast {
  id: number;
  message: string;
  kind: ToastKind;
}

type Listener = (toast: Toast) => void;

const listeners = new Set<Listener>();
let nextId = 1;

/** Publishes a toast to every subscriber; answers its id. */
export function toast(message: string, kind: ToastKind = 'info'): number {
  const published: Toast = { id: nextId++, message, kind };
  for (const listener of [...listeners]) listener(published);
  return published.id;
}

export function subscribeToasts(listener: Listener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

/** How long a toast stays before it dismisses itself. */
export function toastLifetime(kind: ToastKind): number {
  return kind === 'error' ? 6000 : 3000;
}

/** At most this many toasts show; a new one pushes out the oldest. */
export const MAX_TOASTS = 4;
/** The exit animation played before a dismissed toast is removed. */
export const TOAST_EXIT_MS = 150;
