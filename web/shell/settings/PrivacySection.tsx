import { writeClipboardText } from '../clipboard';
import { useEffect, useRef, useState } from 'react';
import { clearAllDiagnostics, collectDiagnosticsText } from '../diagnostics';
import { buttonClass, Card, Row } from './controls';
import { SwitchRow } from './fields';

/** How long "copied" or "cleared" stays on its button. */
const DONE_MS = 1800;

type Done = 'copied' | 'Copy failed' | 'cleared' | 'Clear failed' | null;

/** What Tessel remembers on this device. */
export function PrivacySection() {
  const [done, setDone] = useState<Done>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  useEffect(
    () => () => {
      if (timer.current !== null) clearTimeout(timer.current);
    },
    [],
  );

  const show = (outcome: Done) => {
    setDone(outcome);
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = setTimeout(() => setDone(null), DONE_MS);
  };

  const copyLog = async () => {
    try {
      await writeClipboardText(await collectDiagnosticsText());
      show('copied');
    } catch {
      show('Copy failed');
    }
  };

  const clearLog = async () => {
    try {
      await clearAllDiagnostics();
      show('cleared');
    } catch {
      show('Clear failed');
    }
  };

  return (
    <Card>
      <SwitchRow
        label="Session restore"
        hint="Reopen file-backed tabs from the previous desktop session. Untitled scratch notes are still saved locally as drafts."
        setting="restoreSession"
      />
      <SwitchRow
        label="Diagnostic log"
        hint="Tessel keeps a small local log of loads, document timings, and errors to help diagnose a crash or stuck launch. It is stored only on this device and is never sent anywhere. You can turn it off, copy it, or clear what’s stored now."
        setting="diagnostics"
      />
      <Row label="Stored data">
        <button type="button" className={buttonClass} onClick={() => void copyLog()} data-tl-privacy-copy="">
          {done === 'copied' || done === 'Copy failed' ? done : 'Copy diagnostic log'}
        </button>
        <button type="button" className={buttonClass} onClick={() => void clearLog()} data-tl-privacy-clear="">
          {done === 'cleared' || done === 'Clear failed' ? done : 'Clear diagnostic log'}
        </button>
      </Row>
    </Card>
  );
}
