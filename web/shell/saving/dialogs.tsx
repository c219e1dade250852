// The questions about unsaved work: before closing a tab and before quitting.
import { buttonClass, Modal } from '../workspace/Modal';
import type { CloseChoice } from './closeFlow';
import { QUIT_MESSAGE, QUIT_TITLE, SAVE_CHANGES_TITLE, saveChangesMessage } from './closeFlow';

export interface SaveChangesDialogProps {
  /** The tab title of the document. */
  title: string;
  onAnswer(choice: CloseChoice): void;
}

export function SaveChangesDialog({ title, onAnswer }: SaveChangesDialogProps) {
  return (
    <Modal name="save-changes" role="alertdialog" title={SAVE_CHANGES_TITLE} width={420} onClose={() => onAnswer('cancel')} initialFocus="[data-tl-answer='save']">
      <p className="mt-2 text-[13px] leading-relaxed text-muted">{saveChangesMessage(title)}</p>
      <div className="mt-5 flex justify-end gap-2">
        <button type="button" data-tl-answer="cancel" className={buttonClass.secondary} onClick={() => onAnswer('cancel')}>
          Cancel
        </button>
        <button type="button" data-tl-answer="discard" className={buttonClass.danger} onClick={() => onAnswer('discard')}>
          Don't save
        </button>
        <button type="button" data-tl-answer="save" className={buttonClass.primary} onClick={() => onAnswer('save')}>
          Save
        </button>
      </div>
    </Modal>
  );
}

export interface UnsavedChangesDialogProps {
  /** Every document with unsaved changes. */
  names: readonly string[];
  onCancel(): void;
  onQuit(): void;
}

export function UnsavedChangesDialog({ names, onCancel, onQuit }: UnsavedChangesDialogProps) {
  return (
    <Modal name="unsaved-changes" role="alertdialog" title={QUIT_TITLE} width={460} onClose={onCancel} initialFocus="[data-tl-answer='cancel']">
      <p className="mt-2 text-[13px] leading-relaxed text-muted">{QUIT_MESSAGE}</p>
      <ul data-tl-unsaved-list="" className="mt-3 max-h-40 overflow-auto rounded-md border border-line px-3 py-2 text-[13px]">
        {names.map((name, index) => (
          <li key={`${index}:${name}`} className="truncate">
            {name}
          </li>
        ))}
      </ul>
      <div className="mt-5 flex justify-end gap-2">
        <button type="button" data-tl-answer="cancel" className={buttonClass.secondary} onClick={onCancel}>
          Cancel
        </button>
        <button type="button" data-tl-answer="quit" className={buttonClass.danger} onClick={onQuit}>
          Quit without saving
        </button>
      </div>
    </Modal>
  );
}
