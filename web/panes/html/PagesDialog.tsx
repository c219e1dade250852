// The pages dialog of a multi-page HTML document: which unsaved pages to save
// before the tab closes, or when Ctrl+S meets more than one.
import { buttonClass, Modal } from '../../shell/services';
import { pageListLabel, pagesDialogMessage, pagesDialogTitle, saveCurrentTooltip, type PagesDialogMode } from './pages';

export type PagesChoice = 'cancel' | 'discard-all' | 'save-current' | 'save-all';

export interface HtmlPagesDialogProps {
  entry: string;
  mode: PagesDialogMode;
  /** The unsaved pages, entry first. */
  pages: readonly string[];
  /** The page the pane shows (the entry when none). */
  currentPage: string;
  onAnswer(choice: PagesChoice): void;
}

export function HtmlPagesDialog({ entry, mode, pages, currentPage, onAnswer }: HtmlPagesDialogProps) {
  return (
    <Modal name="html-pages" role="alertdialog" title={pagesDialogTitle(mode)} width={460} onClose={() => onAnswer('cancel')} initialFocus="[data-tl-answer='save-all']">
      <p className="mt-2 text-[13px] leading-relaxed text-muted">{pagesDialogMessage(entry, pages.length, mode)}</p>
      <ul data-tl-unsaved-list="" className="mt-3 max-h-40 overflow-auto rounded-md border border-line px-3 py-2 font-mono text-[12px]">
        {pages.map((page) => (
          <li key={page} className="truncate">
            {pageListLabel(page)}
          </li>
        ))}
      </ul>
      <div className="mt-5 flex justify-end gap-2">
        <button type="button" data-tl-answer="cancel" className={buttonClass.secondary} onClick={() => onAnswer('cancel')}>
          Cancel
        </button>
        <button type="button" data-tl-answer="discard-all" className={buttonClass.danger} onClick={() => onAnswer('discard-all')}>
          Discard all
        </button>
        <button type="button" data-tl-answer="save-current" title={saveCurrentTooltip(currentPage)} className={buttonClass.secondary} onClick={() => onAnswer('save-current')}>
          Save current
        </button>
        <button type="button" data-tl-answer="save-all" className={buttonClass.primary} onClick={() => onAnswer('save-all')}>
          Save all
        </button>
      </div>
    </Modal>
  );
}
