// Showing a line of the source editor: the whole line selected and centred in the editor's
// view, again a few times while the drawer's layout settles.
import type { EditorView } from '@codemirror/view';

/** How many times a line is re-centred while the layout still moves. */
const MAX_CORRECTIONS = 5;
/** A scroll position this close counts as reached. */
const TOLERANCE_PX = 2;
/** When a jump is applied again after the first time. */
export const JUMP_RETRIES_MS = [80, 250] as const;

/** The scroll position that centres a line block of `top` and `height` in a viewport. */
export function centredScrollTop(top: number, height: number, viewport: number, scrollHeight: number): number {
  const target = top - Math.max(0, (viewport - height) / 2);
  return Math.min(Math.max(0, target), Math.max(0, scrollHeight - viewport));
}

export function selectAndScrollSourceLine(editor: EditorView, line: number): void {
  const { doc } = editor.state;
  const number = Math.min(Math.max(1, Math.trunc(line) || 1), doc.lines);
  const target = doc.line(number);
  editor.dispatch({ selection: { anchor: target.from, head: target.to }, scrollIntoView: true, userEvent: 'select.pointer' });
  let corrections = 0;
  const centre = () => {
    editor.requestMeasure({
      read: (view) => {
        const block = view.lineBlockAt(target.from);
        const scroller = view.scrollDOM;
        return { wanted: centredScrollTop(block.top, block.height, scroller.clientHeight, scroller.scrollHeight), now: scroller.scrollTop };
      },
      write: ({ wanted, now }, view) => {
        if (Math.abs(wanted - now) <= TOLERANCE_PX) return;
        view.scrollDOM.scrollTop = wanted;
        corrections += 1;
        if (corrections < MAX_CORRECTIONS) centre();
      },
    });
  };
  centre();
  editor.focus();
}

/** Jumps at once, in the next frame and twice more while the drawer settles; answers how to stop. */
export function jumpAfterLayout(getEditor: () => EditorView | null, line: number): () => void {
  const run = () => {
    const editor = getEditor();
    if (editor) selectAndScrollSourceLine(editor, line);
  };
  run();
  const frame = requestAnimationFrame(run);
  const timers = JUMP_RETRIES_MS.map((ms) => setTimeout(run, ms));
  return () => {
    cancelAnimationFrame(frame);
    for (const timer of timers) clearTimeout(timer);
  };
}
