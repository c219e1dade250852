// How page buffers reach the HTML pane: edits typed in a page once typing
// pauses; loaded pages and buffers replaced from outside at once.
import { useEffect, useState } from 'react';
import type { HtmlPageBuffer } from '../../shell/services';

export const PAGE_EDIT_DELIVERY_MS = 300;

type Buffers = Readonly<Record<string, HtmlPageBuffer>> | undefined;

function samePages(a: Buffers, b: Buffers): boolean {
  const left = Object.keys(a ?? {});
  const right = Object.keys(b ?? {});
  return left.length === right.length && left.every((key) => key in (b ?? {}));
}

/**
 * The page buffers as the pane sees them: edits typed in a page reach it once
 * typing pauses; loaded pages and buffers replaced from outside (a new apply
 * counter) reach it at once.
 */
export function useDeliveredBuffers(buffers: Buffers, applyNonce: number): Buffers {
  const [delivered, setDelivered] = useState({ buffers, applyNonce });
  const immediate = applyNonce !== delivered.applyNonce || !samePages(buffers, delivered.buffers);
  useEffect(() => {
    if (buffers === delivered.buffers && applyNonce === delivered.applyNonce) return;
    if (immediate) {
      setDelivered({ buffers, applyNonce });
      return;
    }
    const timer = setTimeout(() => setDelivered({ buffers, applyNonce }), PAGE_EDIT_DELIVERY_MS);
    return () => clearTimeout(timer);
  }, [buffers, applyNonce, delivered, immediate]);
  return immediate ? buffers : delivered.buffers;
}
