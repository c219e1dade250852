// The workspace's dialogs: the error dialog, the conflict with a change on
// disk, the questions before closing an edited tab or quitting, the URL
// dialog, and the dialogs the panes' own hooks open.
import { useState } from 'react';
import { baseName } from '../bridge';
import { SaveChangesDialog, UnsavedChangesDialog } from '../saving/dialogs';
import { useWorkspaceState, type WorkspaceController } from './controller';
import { buttonClass, Modal } from './Modal';
import { Question } from './Question';
import { recentUrls } from './recentUrls';
import { conflictMessage } from './rules';
import { PANE_DESCRIPTORS } from './registry';
import { findDoc } from './state';

export function WorkspaceDialogs({ controller }: { controller: WorkspaceController }) {
  const errorText = useWorkspaceState(controller, (s) => s.errorText);
  const conflict = useWorkspaceState(controller, (s) => s.conflict);
  const closePrompt = useWorkspaceState(controller, (s) => s.closePrompt);
  const paneState = useWorkspaceState(controller, (s) => s.paneState);
  const quitPrompt = useWorkspaceState(controller, (s) => s.quitPrompt);
  const urlDialogOpen = useWorkspaceState(controller, (s) => s.urlDialogOpen);
  return (
    <>
      {urlDialogOpen && <UrlDialog controller={controller} />}
      {closePrompt !== null && <CloseQuestion controller={controller} path={closePrompt} />}
      {PANE_DESCRIPTORS.map(({ name, Dialogs }) => Dialogs && <Dialogs key={name} context={controller.hooks} paneState={paneState} />)}
      {quitPrompt !== null && (
        <UnsavedChangesDialog names={quitPrompt} onCancel={() => controller.answerQuit(false)} onQuit={() => controller.answerQuit(true)} />
      )}
      {conflict !== null && (
        <Question
          name="conflict"
          title="File changed on disk"
          width={460}
          message={conflictMessage(conflict.path)}
          answers={[
            { id: 'keep', label: 'Keep my changes', kind: 'secondary' },
            { id: 'reload', label: 'Reload from disk', kind: 'primary' },
          ]}
          cancel="keep"
          onAnswer={(answer) => controller.resolveConflict(answer)}
        />
      )}
      {errorText !== null && (
        <Modal name="error" title="Couldn’t open that" top width={440} onClose={() => controller.setError(null)}>
          <p className="mt-2 text-[13px] leading-relaxed break-words text-muted" data-tl-error-text="">
            {errorText}
          </p>
          <div className="mt-5 flex justify-end">
            <button type="button" aria-label="Close error" className={buttonClass.secondary} onClick={() => controller.setError(null)}>
              Close
            </button>
          </div>
        </Modal>
      )}
    </>
  );
}

function CloseQuestion({ controller, path }: { controller: WorkspaceController; path: string }) {
  const doc = findDoc(controller.getState(), path);
  const title = doc ? controller.titleFor(doc) : baseName(path);
  return <SaveChangesDialog title={title} onAnswer={(choice) => void controller.answerClosePrompt(choice)} />;
}

function UrlDialog({ controller }: { controller: WorkspaceController }) {
  const [text, setText] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [recent] = useState(recentUrls);
  const close = () => controller.openUrlDialog(false);
  const submit = (value: string) => {
    if (value.trim() === '') return;
    setError(controller.submitLocation(value));
  };
  return (
    <Modal name="open-url" title="Open URL" width={480} top onClose={close}>
      <form
        onSubmit={(event) => {
          event.preventDefault();
          submit(text);
        }}
      >
        <p className="mt-1.5 text-[13px] text-muted">Open a localhost preview, web URL, or local file in a Tessel tab.</p>
        <input
          type="text"
          value={text}
          aria-label="URL or file path"
          aria-invalid={error !== null}
          aria-describedby={error ? 'tl-url-error' : undefined}
          placeholder="e.g. localhost:5173 or D:\Docs\file.md"
          spellCheck={false}
          autoComplete="off"
          onChange={(event) => {
            setText(event.target.value);
            setError(null);
          }}
          className={`tl-focus mt-4 w-full rounded-md border bg-ink px-3 py-2 font-mono text-[13px] text-paper placeholder:text-muted ${
            error ? 'border-danger' : 'border-line focus:border-copper'
          }`}
        />
        {error && (
          <p id="tl-url-error" role="alert" className="mt-1.5 text-[12px] text-danger">
            {error}
          </p>
        )}
        {recent.length > 0 && (
          <section className="mt-4">
            <h3 className="text-[11px] font-medium tracking-[0.12em] text-muted uppercase">Recent</h3>
            <ul className="mt-1.5 max-h-44 overflow-auto rounded-md border border-line">
              {recent.map((url) => (
                <li key={url} className="border-t border-line first:border-t-0">
                  <button
                    type="button"
                    data-tl-recent-url={url}
                    onClick={() => submit(url)}
                    className="tl-focus block w-full truncate px-3 py-1.5 text-left font-mono text-[12px] text-paper hover:bg-panel-2"
                    title={url}
                  >
                    {url}
                  </button>
                </li>
              ))}
            </ul>
          </section>
        )}
        <div className="mt-5 flex justify-end gap-2">
          <button type="button" className={buttonClass.secondary} onClick={close}>
            Cancel
          </button>
          <button type="submit" className={buttonClass.primary}>
            Open
          </button>
        </div>
      </form>
    </Modal>
  );
}
