// The ways documents reach the workspace from outside the page: the paths that
// waited for the UI at start-up, "open-file" and "file-changed" from the
// backend, and panes asking for a web address in a tab.
import { useEffect } from 'react';
import { initialOpenPaths, listenBackend } from '../bridge';
import type { WorkspaceController } from './controller';
import { OPEN_URL_TAB_EVENT } from './events';

// The backend hands its waiting paths over once per page; a module-level
// promise keeps remounts (and strict mode's double effects) from asking twice.
// It belongs to the shell bridge it was asked of, so a new bridge asks afresh.
let initial: { shell: unknown; paths: Promise<string[]> } | null = null;

export function initialPathsOnce(): Promise<string[]> {
  const shell = typeof window === 'undefined' ? undefined : window.tesselShell;
  if (initial === null || initial.shell !== shell) {
    const paths = initialOpenPaths().catch((err: unknown) => {
      console.error('[tessel] initial open paths failed', err);
      return [];
    });
    initial = { shell, paths };
  }
  return initial.paths;
}

/** The path an event payload names: the text itself, or its `path` member. */
export function payloadPath(payload: unknown): string | null {
  if (typeof payload === 'string') return payload === '' ? null : payload;
  if (typeof payload === 'object' && payload !== null && typeof (payload as { path?: unknown }).path === 'string') {
    return (payload as { path: string }).path || null;
  }
  return null;
}

/** The address and background flag of a "tessel:open-url-tab" event. */
export function urlTabRequest(detail: unknown): { url: string; background: boolean } | null {
  if (typeof detail === 'string') return { url: detail, background: false };
  if (typeof detail === 'object' && detail !== null && typeof (detail as { url?: unknown }).url === 'string') {
    return { url: (detail as { url: string }).url, background: (detail as { background?: unknown }).background === true };
  }
  return null;
}

export function useOpenRoutes(controller: WorkspaceController): void {
  useEffect(() => {
    let live = true;
    const stops: (() => void)[] = [];

    const onUrlTab = (event: Event) => {
      const request = urlTabRequest((event as CustomEvent<unknown>).detail);
      if (request) controller.openUserUrl(request.url, { background: request.background });
    };
    window.addEventListener(OPEN_URL_TAB_EVENT, onUrlTab);

    void (async () => {
      try {
        const subscriptions = await Promise.all([
          listenBackend<unknown>('open-file', (payload) => {
            const path = payloadPath(payload);
            if (path) void controller.open(path);
          }),
          listenBackend<unknown>('file-changed', (payload) => {
            const path = payloadPath(payload);
            if (path) void controller.reload(path);
          }),
        ]);
        if (!live) {
          for (const stop of subscriptions) stop();
          return;
        }
        stops.push(...subscriptions);
      } catch (err) {
        console.error('[tessel] listening for backend events failed', err);
      }
      if (!live) return;
      const paths = await initialPathsOnce();
      for (const [index, path] of paths.entries()) {
        if (!live) return;
        // Each path gets its own turn; the library list is reloaded once, after the last.
        await controller.open(path, { deferLibraryRefresh: index < paths.length - 1 });
      }
    })();

    return () => {
      live = false;
      window.removeEventListener(OPEN_URL_TAB_EVENT, onUrlTab);
      for (const stop of stops) stop();
    };
  }, [controller]);
}
