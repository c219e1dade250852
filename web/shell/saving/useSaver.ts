// Keeps a saver in step with the settings and the page's life.
import { useEffect } from 'react';
import { useSettings } from '../settings';
import { installDraftFlush } from './drafts';
import type { Saver } from './saver';

export function useSaverSettings(saver: Saver): void {
  const { settings } = useSettings();
  useEffect(() => saver.setAutosave(settings.autoSave), [saver, settings.autoSave]);
  useEffect(() => installDraftFlush(saver.drafts), [saver]);
}
