// The questions about unsaved work: before closing a tab and before quitting.
import { Question } from '../workspace/Question';
import type { CloseChoice } from './closeFlow';
import { QUIT_MESSAGE, QUIT_TITLE, SAVE_CHANGES_TITLE, saveChangesMessage } from './closeFlow';

export interface SaveChangesDialogProps {
  /** The tab title of the document. */
  title: string;
  onAnswer(choice: CloseChoice): void;
}

export function SaveChangesDialog({ title, onAnswer }: SaveChangesDialogProps) {
  return (
    <Question
      name="save-changes"
      title={SAVE_CHANGES_TITLE}
      message={saveChangesMessage(title)}
      answers={[
        { id: 'cancel', label: 'Cancel', kind: 'secondary' },
        { id: 'discard', label: "Don't save", kind: 'danger' },
        { id: 'save', label: 'Save', kind: 'primary' },
      ]}
      cancel="cancel"
      focus="save"
      onAnswer={onAnswer}
    />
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
    <Question
      name="unsaved-changes"
      title={QUIT_TITLE}
      width={460}
      message={QUIT_MESSAGE}
      list={{ name: 'unsaved-list', items: names, itemClassName: 'truncate' }}
      answers={[
        { id: 'cancel', label: 'Cancel', kind: 'secondary' },
        { id: 'quit', label: 'Quit without saving', kind: 'danger' },
      ]}
      cancel="cancel"
      focus="cancel"
      onAnswer={(answer) => (answer === 'quit' ? onQuit() : onCancel())}
    />
  );
}
