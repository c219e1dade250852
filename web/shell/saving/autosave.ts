// Autosave: one timer per path, restarted by every change, never for drafts.
import { isUntitled } from '../bridge';
import type { DocumentFormat } from '../workspace/types';
import { writableImageType } from './naming';

export const AUTOSAVE_DELAY_MS = 1000;

/** How a due autosave writes a document, or null when it must not. */
export type AutosaveAction = 'docx' | 'image' | 'html' | 'text' | null;

export interface AutosaveCheck {
  path: string;
  format: DocumentFormat;
  open: boolean;
  dirty: boolean;
  active: boolean;
}

/**
 * Word documents are serialised through their pane, and images encoded by
 * theirs, so both wait until they are the active document.
 */
export function autosaveAction(check: AutosaveCheck): AutosaveAction {
  if (!check.open || !check.dirty || isUntitled(check.path)) return null;
  switch (check.format) {
    case 'web':
    case 'pdf':
      return null;
    case 'docx':
      return check.active ? 'docx' : null;
    case 'image':
      return check.active && writableImageType(check.path) !== null ? 'image' : null;
    case 'html':
      return 'html';
    default:
      return 'text';
  }
}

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
