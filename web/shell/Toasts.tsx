// The toast area at the bottom right of the window.
import { useEffect, useRef, useState } from 'react';
import { MAX_TOASTS, subscribeToasts, TOAST_EXIT_MS, toastLifetime, type Toast } from './toasts';

interface Shown extends Toast {
  leaving: boolean;
}

const accent: Record<Toast['kind'], string> = {
  info: 'bg-copper',
  success: 'bg-accent2',
  error: 'bg-[#b3402a]',
};

export function Toasts() {
  const [shown, setShown] = useState<Shown[]>([]);
  const timers = useRef(new Map<number, ReturnType<typeof setTimeout>>());
  const dismissRef = useRef<(id: number) => void>(() => {});

  useEffect(() => {
    const pending = timers.current;
    const remove = (id: number) => {
      pending.delete(id);
      setShown((list) => list.filter((item) => item.id !== id));
    };
    const dismiss = (id: number) => {
      clearTimeout(pending.get(id));
      setShown((list) => list.map((item) => (item.id === id ? { ...item, leaving: true } : item)));
      pending.set(id, setTimeout(() => remove(id), TOAST_EXIT_MS));
    };
    dismissRef.current = dismiss;
    const unsubscribe = subscribeToasts((published) => {
      setShown((list) => [...list, { ...published, leaving: false }].slice(-MAX_TOASTS));
      pending.set(published.id, setTimeout(() => dismiss(published.id), toastLifetime(published.kind)));
    });
    return () => {
      unsubscribe();
      for (const timer of pending.values()) clearTimeout(timer);
      pending.clear();
    };
  }, []);

  return (
    <div
      aria-live="polite"
      data-tl-toasts=""
      className="pointer-events-none fixed right-2 bottom-2 z-50 flex max-h-[calc(100vh-1rem)] w-[min(20rem,calc(100vw-1rem))] flex-col gap-2 overflow-y-auto"
    >
      {shown.map((item) => (
        <div
          key={item.id}
          role={item.kind === 'error' ? 'alert' : 'status'}
          data-tl-toast={item.kind}
          className={`${item.leaving ? 'tl-toast-exit' : 'tl-toast'} pointer-events-auto flex items-start gap-2.5 rounded-lg border bg-panel px-3 py-2.5 text-[13px] text-paper shadow-lg ${
            item.kind === 'error' ? 'border-[#b3402a]/50' : 'border-line'
          }`}
        >
          <span aria-hidden="true" className={`mt-1.5 h-1.5 w-1.5 shrink-0 rounded-full ${accent[item.kind]}`} />
          <span className="min-w-0 flex-1 break-words">{item.message}</span>
          <button
            type="button"
            aria-label="Dismiss notification"
            onClick={() => dismissRef.current(item.id)}
            className="tl-focus -mr-1 flex h-5 w-5 shrink-0 items-center justify-center rounded text-[11px] text-muted hover:bg-panel-2 hover:text-paper"
          >
            ✕
          </button>
        </div>
      ))}
    </div>
  );
}
