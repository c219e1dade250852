// The web addresses the user opened lately, most recent first, for the URL dialog.
import { STORAGE_KEYS, storageGet, storageSet } from '../settings/storage';

export const RECENT_URL_LIMIT = 8;

export function recentUrls(): string[] {
  const text = storageGet(STORAGE_KEYS.recentUrls);
  if (text === null) return [];
  try {
    const value: unknown = JSON.parse(text);
    return Array.isArray(value) ? value.filter((item): item is string => typeof item === 'string').slice(0, RECENT_URL_LIMIT) : [];
  } catch {
    return [];
  }
}

export function rememberUrl(url: string): void {
  const list = [url, ...recentUrls().filter((item) => item !== url)].slice(0, RECENT_URL_LIMIT);
  storageSet(STORAGE_KEYS.recentUrls, JSON.stringify(list));
}
