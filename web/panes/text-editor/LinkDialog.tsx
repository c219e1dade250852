// The "Link" dialog of the Markdown source tools: the text to show and the address of a link or
// an image. Escape (and Cancel) leave the text as it was.
import { useState } from 'react';
import { buttonClass, Modal } from '../../shell/services';

export interface LinkRequest {
  start: number;
  end: number;
  /** The selected text, offered as the text to show. */
  text: string;
  prefix: '[' | '![';
}

const FIELD = 'tl-focus mt-1 w-full rounded-md border border-line bg-ink px-2.5 py-1.5 text-[13px] text-paper';

export function LinkDialog({ request, onInsert, onCancel }: { request: LinkRequest; onInsert(text: string, address: string): void; onCancel(): void }) {
  const [text, setText] = useState(request.text);
  const [address, setAddress] = useState('');
  const ready = address.trim() !== '';
  const insert = () => {
    if (ready) onInsert(text, address);
  };
  const onKeyDown = (event: React.KeyboardEvent) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      insert();
    }
  };
  return (
    <Modal name="markdown-link" title="Link" width={420} onClose={onCancel} initialFocus={request.text.trim() !== '' ? '[data-tl-link-address]' : '[data-tl-link-text]'}>
      <label className="mt-3 block text-[12px] text-muted">
        Display text
        <input data-tl-link-text="" value={text} placeholder="Text to show" onChange={(event) => setText(event.target.value)} onKeyDown={onKeyDown} className={FIELD} />
      </label>
      <label className="mt-3 block text-[12px] text-muted">
        Address
        <input
          data-tl-link-address=""
          value={address}
          placeholder="https://example.com"
          spellCheck={false}
          onChange={(event) => setAddress(event.target.value)}
          onKeyDown={onKeyDown}
          className={`${FIELD} font-mono`}
        />
      </label>
      <div className="mt-4 flex justify-end gap-2">
        <button type="button" className={buttonClass.secondary} onClick={onCancel}>
          Cancel
        </button>
        <button type="button" className={buttonClass.primary} disabled={!ready} onClick={insert}>
          Insert
        </button>
      </div>
    </Modal>
  );
}
