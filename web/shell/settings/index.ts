// The user's preferences: the record, its provider, the settings dialog and app updates.
export { applyPatch, DEFAULT_SETTINGS, parseSettings, serializeSettings, SETTINGS_KEY } from './record';
export type { Contrast, Settings, SettingsPatch } from './record';
export { BACKEND_WRITE_DELAY_MS, SettingsProvider, useSettings } from './SettingsProvider';
export type { SettingsContextValue } from './SettingsProvider';
export { draftKey, fileDraftKey, STORAGE_KEYS, storageGet, storageRemove, storageSet } from './storage';
export { resolveSection, SettingsDialog } from './SettingsDialog';
export type { SettingsDialogProps, SettingsSectionId } from './SettingsDialog';
export {
  CHECK_REUSE_MS,
  createUpdater,
  readStoredCheck,
  updateReadyToast,
  updater,
  useStartupUpdateCheck,
  useUpdateStatus,
} from './updates';
export type { StoredUpdateCheck, Updater, UpdateStatus, UpdateTier } from './updates';
