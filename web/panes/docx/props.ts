// What the Word pane receives: the shell's contract for Word documents, and
// what this pane's descriptor adds from its own hooks.
import type { DocxPaneProps } from '../../shell/services';
import type { LossCheck } from './guard';

export interface WordPaneProps extends DocxPaneProps {
  /** The pane is the one in front: its menu operations count only then. */
  active: boolean;
  /** The check of what a write over the file would lose; null when none. */
  registerLossCheck(check: LossCheck | null): void;
  /**
   * For a document restored after a restart, which comes in as the bytes it was
   * to be saved with: the file on disk, which a write is checked against.
   */
  onDisk?: () => Promise<Uint8Array | null>;
}
