// The paths the user asked to open: those that waited for the UI at start-up,
// then each "open-file" the backend sends while the app runs.
import { useEffect, useState } from 'react';
import { initialOpenPaths, listen } from './bridge';

// The backend hands its waiting paths over once; a module-level promise keeps
// remounts (and strict mode's double effects) from asking twice.
let initial: Promise<string[]> | null = null;

function initialOnce(): Promise<string[]> {
  initial ??= initialOpenPaths().catch((err: unknown) => {
    console.error('[tessel] initial open paths failed', err);
    return [];
  });
  return initial;
}

/** `list` followed by the paths of `incoming` it does not hold yet, in order. */
export function mergePaths(list: readonly string[], incoming: readonly string[]): string[] {
  const seen = new Set(list);
  const merged = [...list];
  for (const path of incoming) {
    if (seen.has(path)) continue;
    seen.add(path);
    merged.push(path);
  }
  return merged;
}

export function useOpenPaths(): string[] {
  const [paths, setPaths] = useState<string[]>([]);

  useEffect(() => {
    let live = true;
    let stop: (() => void) | null = null;
    const add = (incoming: string[]) => {
      if (live && incoming.length > 0) setPaths((prev) => mergePaths(prev, incoming));
    };

    void (async () => {
      try {
        const unlisten = await listen<unknown>('open-file', (payload) => {
          if (typeof payload === 'string' && payload !== '') add([payload]);
        });
        if (!live) {
          unlisten();
          return;
        }
        stop = unlisten;
      } catch (err) {
        console.error('[tessel] listening for opened files failed', err);
      }
      if (!live) return;
      add(await initialOnce());
    })();

    return () => {
      live = false;
      stop?.();
    };
  }, []);

  return paths;
}
