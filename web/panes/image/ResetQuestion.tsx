// The question before edits are reset.
import { buttonClass, Modal } from '../../shell/services';

export const RESET_QUESTION = 'Reset all image edits?';

export function ResetQuestion({ onCancel, onReset }: { onCancel(): void; onReset(): void }) {
  return (
    <Modal title={RESET_QUESTION} role="alertdialog" name="image-reset" onClose={onCancel} width={360}>
      <p className="mt-2 text-[13px] text-muted">The crop, turns, flips, adjustments and text layers are undone. The reset itself can be undone.</p>
      <div className="mt-5 flex justify-end gap-2">
        <button type="button" className={buttonClass.secondary} onClick={onCancel}>
          Cancel
        </button>
        <button type="button" className={buttonClass.primary} onClick={onReset}>
          Reset
        </button>
      </div>
    </Modal>
  );
}
