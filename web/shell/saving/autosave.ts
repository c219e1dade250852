// Autosave: one timer per path, restarted by every change, never for drafts.
import { isUntitled } from '../bridge';

export const AUTOSAVE_DELAY_MS = 1000;

export class AutosaveTimers {
  private timers = new Map<string, ReturnType<typeof setTimeout>>();

  constructor(
    private readonly enabled: () => boolean,
    private readonly fire: (path: string) => void,
    private readonly delayMs = AUTOSAVE_DELAY_MS,
  ) {}

  /** Restarts the path's timer; with autosave off, or for a draft, only cancels it. */
  schedule(path: string): void {
    this.cancel(path);
    if (!this.enabled() || isUntitled(path)) return;
    this.timers.set(
      path,
      setTimeout(() => {
        this.timers.delete(path);
        this.fire(path);
      }, this.delayMs),
    );
  }

  cancel(path: string): void {
    const timer = this.timers.get(path);
    if (timer === undefined) return;
    clearTimeout(timer);
    this.timers.delete(path);
  }

  cancelAll(): void {
    for (const timer of this.timers.values()) clearTimeout(timer);
    this.timers.clear();
  }

  isScheduled(path: string): boolean {
    return this.timers.has(path);
  }
}
