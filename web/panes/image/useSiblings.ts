// The other pictures of the folder, asked for again whenever the pane shows
// another file. A failed listing leaves no sibling controls.
import { useEffect, useState } from 'react';
import { listSiblingImages } from '../../shell/services';

export interface Siblings {
  paths: readonly string[];
  /** The current path's place in the list; −1 when it is not in it. */
  index: number;
}

const NONE: Siblings = Object.freeze({ paths: Object.freeze([]) as readonly string[], index: -1 });

export function useSiblings(path: string, enabled: boolean): Siblings {
  const [listed, setListed] = useState<{ path: string; paths: readonly string[] } | null>(null);

  useEffect(() => {
    if (!enabled) return;
    let current = true;
    void listSiblingImages(path).then((paths) => {
      if (current) setListed({ path, paths });
    });
    return () => {
      current = false;
    };
  }, [path, enabled]);

  if (!enabled || listed === null) return NONE;
  // Until the new folder listing arrives, the last one still tells where the new path stands.
  return { paths: listed.paths, index: listed.paths.indexOf(path) };
}
