// The life of one rendered view: what to undo when it goes, and whether a late answer still
// has a view to land in. Heavy work (highlighting, math, diagrams, images) starts only once the
// view comes near the visible part of the page.

export class Scope {
  private disposers: (() => void)[] = [];
  alive = true;

  /** Runs `fn` when the view goes. */
  onDispose(fn: () => void): void {
    if (this.alive) this.disposers.push(fn);
    else fn();
  }

  dispose(): void {
    if (!this.alive) return;
    this.alive = false;
    for (const fn of this.disposers.splice(0).reverse()) fn();
  }

  /** Runs `start` once `element` is near the visible part of the page (at once where that cannot be told). */
  whenNear(element: Element, start: () => void): void {
    const watcher = nearWatcher();
    if (!watcher) {
      start();
      return;
    }
    watcher.watch(element, () => {
      if (this.alive) start();
    });
    this.onDispose(() => watcher.unwatch(element));
  }
}

/** How far outside the visible area (pixels above and below) a view counts as near. */
export const NEAR_MARGIN_PX = 1200;

interface NearWatcher {
  watch(element: Element, start: () => void): void;
  unwatch(element: Element): void;
}

let shared: NearWatcher | null | undefined;

/** One observer for every view of the page. */
function nearWatcher(): NearWatcher | null {
  if (shared !== undefined) return shared;
  if (typeof IntersectionObserver !== 'function') return (shared = null);
  const waiting = new Map<Element, () => void>();
  const observer = new IntersectionObserver(
    (entries) => {
      for (const entry of entries) {
        if (!entry.isIntersecting) continue;
        const start = waiting.get(entry.target);
        waiting.delete(entry.target);
        observer.unobserve(entry.target);
        start?.();
      }
    },
    { rootMargin: `${NEAR_MARGIN_PX}px 0px` },
  );
  shared = {
    watch(element, start) {
      waiting.set(element, start);
      observer.observe(element);
    },
    unwatch(element) {
      if (waiting.delete(element)) observer.unobserve(element);
    },
  };
  return shared;
}
