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

  /**
   * Runs `start` once `element` is near the visible part of its scrolling area (the closest
   * element marked `data-tl-near-root`, else the page); at once where that cannot be told. The
   * element may be attached to the page just after this call.
   */
  whenNear(element: Element, start: () => void): void {
    if (typeof IntersectionObserver !== 'function') {
      start();
      return;
    }
    const watch = () => {
      if (!this.alive) return;
      const watcher = nearWatcher(element.isConnected ? element.closest(NEAR_ROOT) : null);
      watcher.watch(element, () => {
        if (this.alive) start();
      });
      this.onDispose(() => watcher.unwatch(element));
    };
    if (element.isConnected) watch();
    else queueMicrotask(watch);
  }
}

/** Marks the scrolling area whose visible part decides what is near. */
export const NEAR_ROOT = '[data-tl-near-root]';

/** How far outside the visible area (pixels above and below) a view counts as near. */
export const NEAR_MARGIN_PX = 1200;

interface NearWatcher {
  watch(element: Element, start: () => void): void;
  unwatch(element: Element): void;
}

const watchers = new WeakMap<Element | Document, NearWatcher>();

/** One observer per scrolling area. */
function nearWatcher(root: Element | null): NearWatcher {
  const key = root ?? document;
  let watcher = watchers.get(key);
  if (watcher) return watcher;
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
    { root, rootMargin: `${NEAR_MARGIN_PX}px 0px` },
  );
  watcher = {
    watch(element, start) {
      waiting.set(element, start);
      observer.observe(element);
    },
    unwatch(element) {
      if (waiting.delete(element)) observer.unobserve(element);
    },
  };
  watchers.set(key, watcher);
  return watcher;
}
