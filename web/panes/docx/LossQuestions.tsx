// The warning before a Word document is first written over itself with parts
// the editor cannot keep: the parts listed, Save As offered.
import { baseName, buttonClass, Modal, type PaneHooksContext } from '../../shell/services';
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
  const answer = (choice: LossAnswer) => answerLosses(path, choice, context);
  return (
    <Modal name="docx-losses" role="alertdialog" title={LOSS_TITLE} width={480} onClose={() => answer('cancel')} initialFocus="[data-tl-answer='save-as']">
      <p className="mt-2 text-[13px] leading-relaxed text-muted">{lossMessage(path)}</p>
      <ul data-tl-loss-list="" className="mt-3 max-h-40 list-disc overflow-auto rounded-md border border-line py-2 pl-7 pr-3 text-[12.5px]">
        {lossPromptOf(slice)!.map((line) => (
          <li key={line}>{line}</li>
        ))}
      </ul>
      <p className="mt-3 text-[13px] leading-relaxed text-muted">{LOSS_ADVICE}</p>
      <div className="mt-5 flex justify-end gap-2">
        <button type="button" data-tl-answer="cancel" className={buttonClass.secondary} onClick={() => answer('cancel')}>
          Cancel
        </button>
        <button type="button" data-tl-answer="overwrite" className={buttonClass.danger} onClick={() => answer('overwrite')}>
          Save anyway
        </button>
        <button type="button" data-tl-answer="save-as" className={buttonClass.primary} onClick={() => answer('save-as')}>
          Save As…
        </button>
      </div>
    </Modal>
  );
}
