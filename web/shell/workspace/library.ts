// The library around the open documents: the recent list and pinned files.
import { isPinnedPath, listRecent, togglePin } from '../bridge';
import type { Core } from './core';
import { isLocalFile } from './rules';
import { setFlag } from './state';

export function createLibrary(core: Core) {
  const { update } = core;

  async function refreshPinned(path: string): Promise<void> {
    try {
      const pinned = await isPinnedPath(path);
      update((s) => ({ ...s, pinned: setFlag(s.pinned, path, pinned) }));
    } catch {
      // The star keeps its last known state.
    }
  }

  /** Pins or unpins a local file; a failure keeps the old state. */
  async function togglePinned(path: string): Promise<void> {
    if (!isLocalFile(path)) return;
    try {
      const pinned = await togglePin(path);
      update((s) => ({ ...s, pinned: setFlag(s.pinned, path, pinned) }));
    } catch {
      return;
    }
    await refreshRecent();
  }

  async function refreshRecent(): Promise<void> {
    try {
      const recent = await listRecent();
      update((s) => ({ ...s, recent }));
    } catch {
      // The list keeps its last known entries.
    }
  }

  return { refreshPinned, togglePinned, refreshRecent };
}
