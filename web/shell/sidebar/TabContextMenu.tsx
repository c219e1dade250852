// The menu a right click on a tab opens: activation, closing, pinning, and
// the path in every form a user pastes somewhere else.
import { writeClipboardText } from '../clipboard';
import { revealInFileExplorer } from '../bridge';
import { PopupMenu } from '../chrome/PopupMenu';
import { MenuItem, MenuSeparator } from '../commands/Dropdown';
import { toast } from '../toasts';
import type { WorkspaceController } from '../workspace/controller';
import { isLocalFile } from '../workspace/rules';
import type { OpenDocument } from '../workspace/types';
import { breadcrumbs, fileName, folderPath, relativePath } from './paths';

export const COPIED = 'Copied to clipboard';
export const COPY_FAILED = "Couldn't copy to clipboard";

/** Puts text on the system clipboard; the toast says whether it worked. */
export async function copyText(text: string): Promise<boolean> {
  try {
    await writeClipboardText(text);
    toast(COPIED, 'success');
    return true;
  } catch {
    toast(COPY_FAILED, 'error');
    return false;
  }
}

export interface TabMenuTarget {
  doc: OpenDocument;
  title: string;
  x: number;
  y: number;
  /** Opened from the keyboard: the menu takes focus and gives it back. */
  keyboard?: boolean;
  /** Which opening this is; a new one replaces a menu that is still leaving. */
  opening?: number;
}

export interface TabContextMenuProps {
  controller: WorkspaceController;
  target: TabMenuTarget;
  pinned: boolean;
  onClose(): void;
}

export function TabContextMenu({ controller, target, pinned, onClose }: TabContextMenuProps) {
  const { doc, title } = target;
  const local = isLocalFile(doc.path);
  const localFiles = () => controller.getState().openDocs.map((d) => d.path).filter(isLocalFile);
  const item = (close: () => void, label: string, action: () => void) => (
    <MenuItem
      key={label}
      onRun={() => {
        action();
        close();
      }}
    >
      {label}
    </MenuItem>
  );
  return (
    <PopupMenu
      label={`${title} tab options`}
      name="tab"
      x={target.x}
      y={target.y}
      width={224}
      estimatedHeight={320}
      takeFocus={target.keyboard === true}
      onClose={onClose}
    >
      {(close) => (
        <>
          {item(close, 'Open', () => controller.activate(doc.path))}
          {item(close, 'Close', () => controller.requestClose(doc.path))}
          {item(close, 'Close all', () => controller.closeAll())}
          {local ? item(close, pinned ? 'Unpin' : 'Pin', () => void controller.togglePinned(doc.path)) : null}
          <MenuSeparator />
          {doc.web
            ? item(close, 'Copy URL', () => void copyText(doc.web!.url))
            : item(close, 'Copy Path', () => void copyText(doc.path))}
          {local ? (
            <>
              {item(close, 'Copy Relative Path', () => void copyText(relativePath(doc.path, localFiles())))}
              {item(close, 'Copy File Name', () => void copyText(fileName(doc.path)))}
              {item(close, 'Copy Folder Path', () => void copyText(folderPath(doc.path)))}
              {item(close, 'Copy Breadcrumbs Path', () => void copyText(breadcrumbs(doc.path)))}
              <MenuSeparator />
              {item(close, 'Reveal in File Explorer', () => void revealInFileExplorer(doc.path).catch(() => {}))}
            </>
          ) : null}
        </>
      )}
    </PopupMenu>
  );
}
