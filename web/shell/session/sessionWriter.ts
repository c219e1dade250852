// Writes the session (open drafts locally, file tabs to the backend) whenever
// the tab list, the active tab or the restore setting changes, once start-up
// is complete. Unchanged sessions are not sent again.
import { clearSession, saveSession, type SessionTab } from '../bridge';
import { isLocalFile } from '../workspace/rules';
import { writeDraftSession } from './draftSession';

export interface SessionState {
  /** Every open path, in tab order. */
  paths: readonly string[];
  activePath: string | null;
  restoreSession: boolean;
}

/** The backend's session: every open file tab with its active flag, in tab order. */
export function fileSessionTabs(paths: readonly string[], activePath: string | null): SessionTab[] {
  return paths.filter((path) => isLocalFile(path)).map((path): SessionTab => [path, path === activePath]);
}

export interface SessionWriter {
  /** From now on every `write` stores the session; before it, nothing is written. */
  markStartupComplete(): void;
  isStartupComplete(): boolean;
  write(state: SessionState): void;
}

export function createSessionWriter(): SessionWriter {
  let complete = false;
  let lastSent: string | null = null;
  return {
    markStartupComplete() {
      complete = true;
    },
    isStartupComplete: () => complete,
    write(state) {
      if (!complete) return;
      writeDraftSession(state.paths, state.activePath);
      const tabs = state.restoreSession ? fileSessionTabs(state.paths, state.activePath) : null;
      const key = JSON.stringify(tabs);
      if (key === lastSent) return;
      lastSent = key;
      const sent = tabs === null ? clearSession() : saveSession(tabs);
      void sent.catch(() => {
        // The next change sends the session again.
        if (lastSent === key) lastSent = null;
      });
    },
  };
}
