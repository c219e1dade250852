// The warning before a Word document is first written over itself with parts
// the editor cannot keep: the parts listed, Save As offered.
import { baseName, Question, type PaneHooksContext } from '../../shell/services';
import { answerLosses, lossPromptOf, type LossAnswer } from './guard';

export const LOSS_TITLE = 'Save over the original?';

export function lossMessage(path: string): string {
  return `Tessel can’t keep everything in “${baseName(path)}”. Writing it back would change it:`;
}

export const LOSS_ADVICE = 'Save As writes your edits to a new file and leaves the original untouched.';

export function LossQuestions({ context, paneState }: { context: PaneHooksContext; paneState: Readonly<Record<string, unknown>> }) {
  const asking = Object.entries(paneState).find(([, slice]) => lossPromptOf(slice) !== undefined);
  if (!asking) return null;
  const [path, slice] = asking;
  return (
    <Question
      name="docx-losses"
      title={LOSS_TITLE}
      width={480}
      message={lossMessage(path)}
      list={{ name: 'loss-list', items: lossPromptOf(slice)!, className: 'list-disc py-2 pl-7 pr-3 text-[12.5px]' }}
      note={LOSS_ADVICE}
      answers={[
        { id: 'cancel', label: 'Cancel', kind: 'secondary' },
        { id: 'overwrite', label: 'Save anyway', kind: 'danger' },
        { id: 'save-as', label: 'Save As…', kind: 'primary' },
      ]}
      cancel="cancel"
      focus="save-as"
      onAnswer={(choice: LossAnswer) => answerLosses(path, choice, context)}
    />
  );
}
