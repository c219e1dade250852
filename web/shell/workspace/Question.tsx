// A question in a modal dialog: a message, an optional list of what it is
// about, a note, and one button per answer in a row at the bottom right.
// Escape and the backdrop give the cancelling answer.
import type { ReactNode } from 'react';
import { buttonClass, Modal } from './Modal';

export interface QuestionAnswer<T extends string> {
  id: T;
  label: string;
  kind: keyof typeof buttonClass;
  /** Tooltip. */
  title?: string;
  ariaLabel?: string;
}

export interface QuestionProps<T extends string> {
  /** Data attribute naming the dialog for end-to-end tests. */
  name: string;
  title: string;
  width?: number;
  message: ReactNode;
  /** The items the question is about, in a scrolling box marked `data-tl-<name>` for tests. */
  list?: { name: string; items: readonly string[]; className?: string; itemClassName?: string };
  /** A paragraph after the list. */
  note?: ReactNode;
  answers: readonly QuestionAnswer<T>[];
  /** The answer Escape and the backdrop give. */
  cancel: T;
  /** The answer focused first; else the first button. */
  focus?: T;
  onAnswer(answer: T): void;
}

export function Question<T extends string>({ name, title, width = 420, message, list, note, answers, cancel, focus, onAnswer }: QuestionProps<T>) {
  return (
    <Modal name={name} role="alertdialog" title={title} width={width} onClose={() => onAnswer(cancel)} initialFocus={focus === undefined ? undefined : `[data-tl-answer='${focus}']`}>
      <p className="mt-2 text-[13px] leading-relaxed text-muted">{message}</p>
      {list && (
        <ul {...{ [`data-tl-${list.name}`]: '' }} className={`mt-3 max-h-40 overflow-auto rounded-md border border-line ${list.className ?? 'px-3 py-2 text-[13px]'}`}>
          {list.items.map((item, index) => (
            <li key={`${index}:${item}`} className={list.itemClassName}>
              {item}
            </li>
          ))}
        </ul>
      )}
      {note && <p className="mt-3 text-[13px] leading-relaxed text-muted">{note}</p>}
      <div className="mt-5 flex justify-end gap-2">
        {answers.map((answer) => (
          <button
            key={answer.id}
            type="button"
            data-tl-answer={answer.id}
            title={answer.title}
            aria-label={answer.ariaLabel}
            className={buttonClass[answer.kind]}
            onClick={() => onAnswer(answer.id)}
          >
            {answer.label}
          </button>
        ))}
      </div>
    </Modal>
  );
}
