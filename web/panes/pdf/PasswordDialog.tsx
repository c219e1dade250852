// The "Password required" dialog of an encrypted PDF.
import { useState } from 'react';
import { buttonClass, Modal } from '../../shell/services';
import type { PasswordPrompt } from './document';

export const PASSWORD_FIRST_TEXT = 'This PDF is password-protected.';
export const PASSWORD_RETRY_TEXT = 'Incorrect password. Try again.';

export function PasswordDialog({ prompt }: { prompt: PasswordPrompt }) {
  const [password, setPassword] = useState('');
  const submit = () => {
    if (password !== '') prompt.onSubmit(password);
  };
  return (
    <Modal name="pdf-password" title="Password required" width={400} onClose={prompt.onCancel} initialFocus="input">
      <p className="mt-2 text-[13px] text-muted" data-tl-pdf-password-text="">
        {prompt.retry ? PASSWORD_RETRY_TEXT : PASSWORD_FIRST_TEXT}
      </p>
      <input
        type="password"
        value={password}
        placeholder="Password"
        aria-label="PDF password"
        autoComplete="off"
        onChange={(event) => setPassword(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter') {
            event.preventDefault();
            submit();
          }
        }}
        className="tl-focus mt-3 w-full rounded-md border border-line bg-ink px-2.5 py-1.5 text-[13px] text-paper"
      />
      <div className="mt-4 flex justify-end gap-2">
        <button type="button" className={buttonClass.secondary} onClick={prompt.onCancel}>
          Cancel
        </button>
        <button type="button" className={buttonClass.primary} disabled={password === ''} onClick={submit}>
          Unlock
        </button>
      </div>
    </Modal>
  );
}
