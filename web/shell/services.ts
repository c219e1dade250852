// What the shell lends to the panes: the one module a pane imports. Toasts, the
// diagnostic log, settings and theme, dialogs, menus and toolbars, shortcut
// labels, the live text of a document, printing, the document commands a
// pane's saving hooks call, the pane contract and its descriptor, and small byte
// and placement helpers.

// Notices and diagnostics
export { toast, type ToastKind } from './toasts';
export { logError, logEvent, logPerf, markSinceStart } from './diagnostics';

// Documents and the backend
export {
  baseName,
  bytesToBase64,
  detectFormat,
  errorMessage,
  fileFingerprint,
  grantRelativeFile,
  isUntitled,
  listSiblingImages,
  listSystemFonts,
  openExternal,
  readDocument,
  readRelativeAsset,
  saveFileDialog,
  writeDocument,
  writeDocumentBase64,
  type DocumentFormat,
  type Fingerprint,
  type ReadDocument,
  type ViewMode,
} from './bridge';
export { traitsOf, type FormatTraits } from './formats';
// The files of an HTML site, the open dialog and the developer tools
export { openDevtools, openFileDialog, readRelativeScript, type AssetData } from './bridge';

// Settings, theme and fonts
export { useSettings } from './settings';
export { fontStack, lighten, resolveAccents, resolveBodyTheme, resolveShellTheme, resolveTheme } from './theme/engine';
export { ACCENT_PRESETS, FONT_CHOICES, THEME_PRESETS, type ThemeColours, type ThemeMode } from './theme/presets';

// Dialogs, menus, toolbars and the shortcut labels they show
export { buttonClass, Modal } from './workspace/Modal';
export { Question, type QuestionAnswer } from './workspace/Question';
export { ColorGrid, Dropdown, MenuItem, MenuSeparator, ToolbarButton, ToolbarGroup, ToolbarSeparator } from './commands/Dropdown';
export { isMenuKey, menuPointFor, PopupMenu, type PopupMenuProps } from './chrome/PopupMenu';
export { placeAtPoint, type PointPlacement } from './chrome/placement';
export { keyCaps, shortcutLabel } from './commands/platform';
export { isTabKey } from './workspace/dialogKeys';

// The clipboard
export { writeClipboardText } from './clipboard';

// The live text, frames and the workspace's window events
export { useLiveEdit } from './workspace/edits';
export { afterTwoFrames } from './paint';
export { dispatchPaneEvent, OPEN_URL_TAB_EVENT, PANE_EVENTS, type PaneEventName } from './workspace/events';
export { isAppOrigin, normalizeLiveUrl } from './workspace/rules';
export { PaneSkeleton } from './workspace/frames';

// Printing
export {
  pageImagesMarkup,
  PRINT_EVENT,
  PRINT_FAILED,
  printHtml,
  printHtmlIsolated,
  printImageUrl,
  printInHost,
  printPdfBytes,
  printPdfDocument,
  printPdfUrl,
  printText,
  renderPdfPages,
  withTimeout,
  type PdfDocument,
  type PdfLoader,
  type PrintTextOptions,
} from './saving/print';
export { savedMessage } from './saving/messages';
export { DEFERRED_REPORT_CHARS, LARGE_CHANGE_DELAY_MS, usePendingEdits } from './saving/pendingEdits';
export type { SaveOptions } from './saving/saver';

// Find
export { findMatches, wrapIndex } from './find/matching';
export { collectTextNodes, matchRange, type TextIndex, type TextSpan } from './find/textNodes';
export { clearHighlights, paintHighlights, scrollToCentre } from './find/highlight';
export { createDomSearchProvider } from './find/domProvider';
export { useFramedSearchProvider, type FramedFindRequest } from './find/framed';
export { SOURCE_KIND, type FindOptions, type FindState, type RegisterSearchProvider, type SearchProvider, type TextMatch } from './find/types';

// The pane contract and the descriptor a pane folder exports
export type * from './workspace/paneProps';
export type { OpenDocument, ViewMeta } from './workspace/types';
export type {
  DirtyProbe,
  FindTraits,
  PaneCallbacks,
  PaneContext,
  PaneDescriptor,
  PaneEvents,
  PaneHooksContext,
  PaneLoader,
  RecoveryHooks,
  SavingHooks,
  Unpacked,
  ZoomRule,
} from './workspace/descriptor';
export { FIND_IN_PANE, floatingFind, NO_FIND } from './workspace/descriptor';

/** Decodes Base64 text (no line breaks) into bytes. */
export function base64ToBytes(text: string): Uint8Array {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

export type ImageType = 'png' | 'jpeg' | 'webp';

/** The MIME type of an image type the panes write. */
export function imageMime(type: ImageType): string {
  return `image/${type}`;
}

/** The canvas encoded as `type` (quality applies to JPEG and WebP); rejects when it cannot be encoded. */
export function canvasToBytes(canvas: HTMLCanvasElement, type: ImageType, quality = 0.92): Promise<Uint8Array> {
  return new Promise((resolve, reject) => {
    canvas.toBlob(
      (blob) => {
        if (!blob) {
          reject(new Error(`The image could not be encoded as ${type.toUpperCase()}.`));
          return;
        }
        blob.arrayBuffer().then((buffer) => resolve(new Uint8Array(buffer)), reject);
      },
      imageMime(type),
      quality,
    );
  });
}

export interface Placement {
  left: number;
  top: number;
  /** Whether the popup opens above its anchor because there was no room below. */
  above: boolean;
}

/**
 * Where a popup of `size` goes next to its `anchor`: below it, aligned to its left edge (or its
 * right edge with `align: 'end'`), flipped above when it does not fit below and fits better there,
 * and kept inside the viewport with a margin.
 */
export function placePopup(
  anchor: { left: number; top: number; right: number; bottom: number },
  size: { width: number; height: number },
  viewport: { width: number; height: number },
  { align = 'start', gap = 4, margin = 8 }: { align?: 'start' | 'end'; gap?: number; margin?: number } = {},
): Placement {
  const below = viewport.height - anchor.bottom - gap - margin;
  const aboveRoom = anchor.top - gap - margin;
  const above = size.height > below && aboveRoom > below;
  const rawTop = above ? anchor.top - gap - size.height : anchor.bottom + gap;
  const rawLeft = align === 'end' ? anchor.right - size.width : anchor.left;
  const clamp = (value: number, low: number, high: number) => Math.max(low, Math.min(value, Math.max(low, high)));
  return {
    left: clamp(rawLeft, margin, viewport.width - margin - size.width),
    top: clamp(rawTop, margin, viewport.height - margin - size.height),
    above,
  };
}
