// The pages dialog of a multi-page HTML document: which unsaved pages to save
// before the tab closes, or when Ctrl+S meets more than one.
import { Question } from '../../shell/services';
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
    <Question
      name="html-pages"
      title={pagesDialogTitle(mode)}
      width={460}
      message={pagesDialogMessage(entry, pages.length, mode)}
      list={{ name: 'unsaved-list', items: pages.map(pageListLabel), className: 'px-3 py-2 font-mono text-[12px]', itemClassName: 'truncate' }}
      answers={[
        { id: 'cancel', label: 'Cancel', kind: 'secondary' },
        { id: 'discard-all', label: 'Discard all', kind: 'danger' },
        { id: 'save-current', label: 'Save current', kind: 'secondary', title: saveCurrentTooltip(currentPage) },
        { id: 'save-all', label: 'Save all', kind: 'primary' },
      ]}
      cancel="cancel"
      focus="save-all"
      onAnswer={onAnswer}
    />
  );
}
