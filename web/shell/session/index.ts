// Bringing the workspace back: the session at start-up, the session written as
// tabs change, and unsaved work carried across an installer restart.
export { counterAfter, draftNumber, purgeStaleDraftKeys, readDraftSession, writeDraftSession } from './draftSession';
export type { DraftSession } from './draftSession';
export {
  buildSnapshot,
  createSetupPreparation,
  listenSetupEvents,
  parseSnapshot,
  prepareFailedMessage,
  preserveFailedMessage,
  rebuildEntry,
  rebuildSnapshot,
  recoveredActivePath,
  recoveryMissingMessage,
  restoreFailedMessage,
  restoreSetupRecovery,
} from './recovery';
export type {
  PreparationHost,
  RecoveredDocument,
  RecoveredRecord,
  RecoverySourceHost,
  RecoveryTargetHost,
  SetupRecoverySnapshot,
  SnapshotEntry,
} from './recovery';
export { missingFilesMessage, reopenSessionTabs, restoreAtStartup, SESSION_BATCH_SIZE } from './restore';
export type { RestoreHost, RestoreOutcome } from './restore';
export { createSessionWriter, fileSessionTabs } from './sessionWriter';
export type { SessionState, SessionWriter } from './sessionWriter';
