// Changes reaching the workspace from outside the page: "file-changed" from the
// backend, and panes asking for a web address in a tab. Files to open (the
// paths that waited for the UI and "open-file") arrive through the start-up
// restore, which fixes their order.
import { useEffect } from 'react';
import { listenBackend } from '../bridge';
import type { WorkspaceController } from './controller';
import { OPEN_URL_TAB_EVENT } from './events';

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
        const stop = await listenBackend<unknown>('file-changed', (payload) => {
          const path = payloadPath(payload);
          if (path) void controller.reload(path);
        });
        if (live) stops.push(stop);
        else stop();
      } catch (err) {
        console.error('[tessel] listening for backend events failed', err);
      }
    })();

    return () => {
      live = false;
      window.removeEventListener(OPEN_URL_TAB_EVENT, onUrlTab);
      for (const stop of stops) stop();
    };
  }, [controller]);
}
