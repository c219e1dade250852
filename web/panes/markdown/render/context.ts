// What the renderer of a protected block is given by the editor around it.
import type { ListItem } from 'mdast';

/** A heading of the whole document, for the table of contents. */
export interface SourceHeading {
  depth: number;
  text: string;
  id: string;
}

export interface RenderContext {
  /** The document's path; empty when the text has no file (then the context counts as absent). */
  documentPath: string;
  onOpenPath(path: string): void;
  /** Shows the source at a 1-based line. */
  onSourceJump(line: number): void;
  /** The document's headings, asked for only when a table of contents is drawn. */
  sourceHeadings(): readonly SourceHeading[];
  /**
   * The sources of the document's link and footnote definitions, one after the other, so that a
   * block's references resolve against definitions that stand elsewhere in the document.
   */
  definitions?(): string;
}

/**
 * Called when the user ticks or clears the check box of a task item. The item's offsets count from
 * `offset` (0 when they count from the start of the block's source).
 */
export type TaskToggle = (item: ListItem, checked: boolean, offset?: number) => void;

/** The context when it counts: a document path is given. */
export function presentContext(context: RenderContext | null | undefined): RenderContext | null {
  return context && context.documentPath !== '' ? context : null;
}
