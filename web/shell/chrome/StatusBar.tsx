// The strip under the active document: copy on the left, counts of the text in
// the middle, and the saving controls and close on the right.
import type { ReactNode } from 'react';
import type { DocumentFormat } from '../bridge';
import { traitsOf } from '../formats';
import { useTextStats } from './stats';

export function showsCounts(format: DocumentFormat): boolean {
  return traitsOf(format).counted;
}

export interface StatusBarProps {
  format: DocumentFormat;
  /** The live text of a text document, for the counts. */
  text?: string;
  dirty: boolean;
  /** Show "autosave" and "save": the format is editable and its pane is ready to save. */
  canSave: boolean;
  autoSave: boolean;
  onToggleAutoSave(): void;
  onSave(): void;
  /** "copy", for formats with Markdown output. */
  onCopy?: () => void;
  /** "paint", for formats the system's editor takes. */
  onPaint?: () => void;
  onClose(): void;
  /** Numbers are written in this locale; the user's own by default. */
  locale?: string;
}

const actionBase = 'tl-focus tl-press rounded px-1.5 py-0.5 text-[11.5px] tracking-wide hover:bg-panel-2';
const action = `${actionBase} text-muted hover:text-paper`;
const accentAction = `${actionBase} font-medium text-copper hover:text-copper-hi`;

function Item({ children }: { children: ReactNode }) {
  return <span className="whitespace-nowrap">{children}</span>;
}

export function StatusBar(props: StatusBarProps) {
  const { format, text = '', dirty, canSave, autoSave, onToggleAutoSave, onSave, onCopy, onPaint, onClose, locale } = props;
  const number = new Intl.NumberFormat(locale);
  const stats = useTextStats(showsCounts(format) ? text : null);
  const { markdown, externalEditor } = traitsOf(format);
  return (
    <footer
      data-tl-status-bar=""
      className="grid h-8 shrink-0 grid-cols-[auto_minmax(0,1fr)_auto] items-center gap-3 border-t border-reader-line bg-reader-surface px-2 font-app text-[11.5px] text-muted select-none"
    >
      <div className="flex min-w-0 items-center gap-1">
        {markdown && onCopy ? (
          <button type="button" data-tl-status="copy" title="Copy the whole document to the clipboard" onClick={onCopy} className={action}>
            copy
          </button>
        ) : null}
      </div>
      <div data-tl-status="counts" className="flex min-w-0 items-center justify-center gap-3 overflow-hidden tabular-nums">
        {stats ? (
          <>
            <Item>{number.format(stats.words)} words</Item>
            <span aria-hidden="true" className="h-3 w-px bg-reader-line" />
            <Item>{number.format(stats.chars)} chars</Item>
            <span aria-hidden="true" className="h-3 w-px bg-reader-line" />
            <Item>~{number.format(stats.minutes)} min read</Item>
          </>
        ) : null}
      </div>
      <div className="flex min-w-0 items-center justify-end gap-1">
        {dirty ? (
          <span data-tl-status="unsaved" className="px-1 text-copper">
            unsaved
          </span>
        ) : null}
        {canSave ? (
          <>
            <span data-tl-status="autosave" title={autoSave ? 'Autosave is on' : 'Autosave is off'} className="flex items-center gap-1.5 px-1">
              <span>autosave</span>
              <button
                type="button"
                role="switch"
                aria-checked={autoSave}
                aria-label={autoSave ? 'Autosave is on. Turn off.' : 'Autosave is off. Turn on.'}
                title={autoSave ? 'Turn autosave off' : 'Turn autosave on'}
                onClick={onToggleAutoSave}
                className="tl-focus tl-press flex items-center gap-0.5 rounded-full border border-reader-line p-0.5"
              >
                <span className={`rounded-full px-1.5 leading-4 ${autoSave ? 'bg-copper text-ink' : ''}`}>on</span>
                <span className={`rounded-full px-1.5 leading-4 ${autoSave ? '' : 'bg-panel-2 text-paper'}`}>off</span>
              </button>
            </span>
            <button
              type="button"
              data-tl-status="save"
              onClick={onSave}
              className={dirty ? accentAction : action}
            >
              save
            </button>
          </>
        ) : null}
        {externalEditor && onPaint ? (
          <button type="button" data-tl-status="paint" onClick={onPaint} className={action}>
            paint
          </button>
        ) : null}
        <button type="button" data-tl-status="close" title="Close this document" onClick={onClose} className={action}>
          close
        </button>
      </div>
    </footer>
  );
}
