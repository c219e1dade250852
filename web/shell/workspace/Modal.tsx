// A modal dialog over a dimmed window: focus moves in on opening, stays inside
// while open, and returns to where it was on closing.
import { useId, useRef, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { useDialogKeys, useExit } from './dialogKeys';

/** The dimmed layer behind dialogs and the palette. */
export const BACKDROP = 'bg-[rgb(0_0_0/0.35)]';

/** Length of the exit animation that plays before a dialog dismissed by Escape or the backdrop goes. */
export const MODAL_EXIT_MS = 80;

export interface ModalProps {
  title: string;
  /** Width of the panel in px (never wider than the window minus 2rem). */
  width?: number;
  role?: 'dialog' | 'alertdialog';
  /** Aligned 6rem from the top instead of centred. */
  top?: boolean;
  onClose(): void;
  children: ReactNode;
  /** Data attribute naming the dialog for end-to-end tests. */
  name: string;
  /** The element to focus first, instead of the first focusable one. */
  initialFocus?: string;
}

export function Modal({ title, width = 420, role = 'dialog', top = false, onClose, children, name, initialFocus }: ModalProps) {
  const panel = useRef<HTMLDivElement>(null);
  const titleId = useId();
  const { leaving, leave } = useExit(onClose, MODAL_EXIT_MS);
  useDialogKeys(panel, { onEscape: () => leave(), initialFocus });

  return createPortal(
    <div
      className={`fixed inset-0 z-50 flex justify-center ${BACKDROP} px-4 ${top ? 'items-start pt-24' : 'items-center'}`}
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) leave();
      }}
    >
      <div
        ref={panel}
        role={role}
        aria-modal="true"
        aria-labelledby={titleId}
        data-tl-dialog={name}
        style={{ width, maxWidth: 'calc(100vw - 2rem)' }}
        className={`${leaving ? 'tl-pop-out' : 'tl-pop-in'} tl-pop-modal rounded-xl border border-line bg-panel p-5 text-paper shadow-2xl`}
      >
        <h2 id={titleId} className="text-[15px] font-semibold">
          {title}
        </h2>
        {children}
      </div>
    </div>,
    document.body,
  );
}

export const buttonClass = {
  primary: 'tl-focus tl-press rounded-md bg-copper px-3.5 py-1.5 text-[13px] font-medium text-ink hover:bg-copper-hi',
  secondary: 'tl-focus tl-press rounded-md border border-line bg-panel px-3.5 py-1.5 text-[13px] text-paper hover:bg-panel-2',
  danger: 'tl-focus tl-press rounded-md border border-line bg-panel px-3.5 py-1.5 text-[13px] text-danger hover:bg-panel-2',
};
