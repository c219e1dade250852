// What saving tells the user.
import { baseName } from '../bridge';

export const savedMessage = (path: string): string => `Saved ${baseName(path)}`;
/** Told when the backend had to write UTF-8 because the text no longer fits the file's encoding. */
export const switchedToUtf8Message = (path: string, from: string): string =>
  `${baseName(path)} now holds characters ${from} can’t represent, so it was saved as UTF-8.`;

