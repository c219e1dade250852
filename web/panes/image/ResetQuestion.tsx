// The question before edits are reset.
import { Question } from '../../shell/services';

export const RESET_QUESTION = 'Reset all image edits?';

export function ResetQuestion({ onCancel, onReset }: { onCancel(): void; onReset(): void }) {
  return (
    <Question
      name="image-reset"
      title={RESET_QUESTION}
      width={360}
      message="The crop, turns, flips, adjustments and text layers are undone. The reset itself can be undone."
      answers={[
        { id: 'cancel', label: 'Cancel', kind: 'secondary' },
        { id: 'reset', label: 'Reset', kind: 'primary' },
      ]}
      cancel="cancel"
      onAnswer={(answer) => (answer === 'reset' ? onReset() : onCancel())}
    />
  );
}
