// The side panel the user chose (thumbnails, outline or none), kept across
// documents and restarts in local storage.

export type SidePanel = 'thumbs' | 'outline' | null;

export const PANEL_KEY = 'tl.pdf.panel';

export function readPanel(storage: Pick<Storage, 'getItem'> | undefined = globalThis.localStorage): SidePanel {
  try {
    const value = storage?.getItem(PANEL_KEY);
    return value === 'thumbs' || value === 'outline' ? value : null;
  } catch {
    return null;
  }
}

export function writePanel(panel: SidePanel, storage: Pick<Storage, 'setItem' | 'removeItem'> | undefined = globalThis.localStorage): void {
  try {
    if (panel) storage?.setItem(PANEL_KEY, panel);
    else storage?.removeItem(PANEL_KEY);
  } catch {
    // A full or blocked storage only loses the choice.
  }
}

/** Pressing a panel's button: it opens, or closes when it is the one open. */
export function togglePanel(current: SidePanel, pressed: Exclude<SidePanel, null>): SidePanel {
  return current === pressed ? null : pressed;
}
