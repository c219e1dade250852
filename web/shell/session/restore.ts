// Bringing the workspace back at start-up: drafts with their text, the file
// tabs of the last run, the tab that was active, a setup-recovery snapshot,
// and last the files the system asked the app to open.
import { grantKnownFileToken, loadSession, type SessionTab } from '../bridge';
import { listenForFiles, takeInitialPaths } from './early';
import type { ToastKind } from '../saving/host';
import { purgeStaleDraftKeys, readDraftSession } from './draftSession';
import { readDraftText } from '../saving/drafts';

/** Saved tabs are reopened this many at a time. */
export const SESSION_BATCH_SIZE = 4;

export const missingFilesMessage = (count: number): string => `${count} session file(s) not found`;

export interface RestoreHost {
  open(path: string, options?: { background?: boolean; deferLibraryRefresh?: boolean; after?: Promise<unknown> }): Promise<string | null>;
  /** Reloads the recent list; rejects when it cannot be read. */
  loadRecent(): Promise<void>;
  /**
   * Re-creates draft `path` as a text draft ("Untitled <n>", empty content,
   * view `preview`) whose edit is `text`, and keeps the untitled counter above `<n>`.
   */
  restoreDraft(path: string, text: string): void;
  activate(path: string): void;
  restoreSetupRecovery(): Promise<string | null>;
  toast(text: string, kind?: ToastKind): void;
  /** The `restoreSession` setting. */
  restoreSession(): boolean;
  /** From now on tab changes write the session. */
  markStartupComplete(): void;
  /** The workspace shows "Restoring session…" while this is on and documents are open. */
  setRestoring(on: boolean): void;
  /** The paths that waited for the UI; those taken as the page started, or the bridge command's, by default. */
  initialOpenPaths?(): Promise<string[]>;
  /** Subscribes to the backend's "open-file"; the subscription made as the page started, or the bridge event, by default. */
  listenOpenFile?(handler: (path: string) => void): Promise<() => void>;
}

export interface RestoreOutcome {
  /** False when start-up stopped early; the sessions are then left as they were stored. */
  completed: boolean;
  /** Saved file tabs that could not be reopened. */
  missing: number;
  /** Ends the "open-file" subscription. */
  unlisten: () => void;
}

interface FileRestore {
  first: string | null;
  active: string | null;
  missing: number;
}

/** Reopens the saved file tabs in batches; a tab that cannot be granted or read is counted as missing. */
export async function reopenSessionTabs(tabs: readonly SessionTab[], host: Pick<RestoreHost, 'open'>): Promise<FileRestore> {
  const result: FileRestore = { first: null, active: null, missing: 0 };
  for (let start = 0; start < tabs.length; start += SESSION_BATCH_SIZE) {
    const batch = tabs.slice(start, start + SESSION_BATCH_SIZE);
    // The files of a batch are read side by side, but each tab is added after the one before it,
    // so the tabs come back in their saved order whichever read finishes first.
    let previous: Promise<unknown> = Promise.resolve();
    const settled = await Promise.allSettled(
      batch.map((entry) => {
        const after = previous;
        const opened = (async () => {
          const path = await grantKnownFileToken(entry[0]);
          return path === null ? null : host.open(path, { background: true, deferLibraryRefresh: true, after });
        })();
        previous = opened;
        return opened;
      }),
    );
    settled.forEach((outcome, index) => {
      const path = outcome.status === 'fulfilled' ? outcome.value : null;
      if (path === null) {
        result.missing += 1;
        return;
      }
      result.first ??= path;
      if (batch[index]![1]) result.active = path;
    });
  }
  return result;
}

export async function restoreAtStartup(host: RestoreHost): Promise<RestoreOutcome> {
  host.setRestoring(true);
  // Subscribed first, so a file sent by the system during start-up is not lost.
  let unlisten: () => void = () => {};
  try {
    unlisten = await (host.listenOpenFile ?? listenForFiles)((path) => void host.open(path));
  } catch {
    // Without the event, files still arrive through the initial paths.
  }
  const outcome: RestoreOutcome = { completed: false, missing: 0, unlisten: () => unlisten() };

  let initial: string[];
  try {
    [initial] = await Promise.all([(host.initialOpenPaths ?? takeInitialPaths)(), host.loadRecent()]);
  } catch {
    host.setRestoring(false);
    return outcome;
  }

  purgeStaleDraftKeys();
  const session = readDraftSession();
  for (const path of session.open) host.restoreDraft(path, readDraftText(path) ?? '');
  const firstDraft = session.open[0] ?? null;
  let draftActivated = false;
  if (session.active !== null && session.open.includes(session.active)) {
    host.activate(session.active);
    draftActivated = true;
  }

  if (host.restoreSession()) {
    try {
      const files = await reopenSessionTabs(await loadSession(), host);
      outcome.missing = files.missing;
      if (files.first !== null) await host.loadRecent().catch(() => {});
      if (files.active !== null) host.activate(files.active);
      else if (!draftActivated) {
        const next = firstDraft ?? files.first;
        if (next !== null) host.activate(next);
      }
      if (files.missing > 0) host.toast(missingFilesMessage(files.missing), 'info');
    } catch {
      // The previous run's tabs are a convenience; drafts and new files still come.
    }
  } else if (!draftActivated && firstDraft !== null) {
    host.activate(firstDraft);
  }

  const recovered = await host.restoreSetupRecovery();
  if (recovered !== null) host.activate(recovered);

  host.markStartupComplete();
  outcome.completed = true;
  // One after another, each becoming active, so the file asked for last is in front.
  for (const path of initial) await host.open(path);
  host.setRestoring(false);
  return outcome;
}
