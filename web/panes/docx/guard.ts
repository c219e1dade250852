// The question before a Word document is written over itself when the write
// would lose parts of it that the editor cannot keep. Each open document's
// pane registers a check of the bytes about to be written; the first write in
// place that would lose something asks first, offering Save As. Once the user
// chose to save anyway, that document is not asked about again.
import type { PaneHooksContext } from '../../shell/services';

/** The losses a write of `bytes` would cause, one line each; none when it loses nothing. */
export type LossCheck = (bytes: Uint8Array) => Promise<readonly string[]>;

export type LossAnswer = 'cancel' | 'save-as' | 'overwrite';

interface LossSlice {
  lossPrompt?: readonly string[];
}

const checks = new Map<string, LossCheck>();
const accepted = new Set<string>();
const waiting = new Map<string, (answer: LossAnswer) => void>();

/** A pane's check for its document; a new document (or none) forgets an earlier "save anyway". */
export function registerLossCheck(path: string, check: LossCheck | null): void {
  accepted.delete(path);
  if (check) checks.set(path, check);
  else checks.delete(path);
}

/** What writing `bytes` over `path` would lose and the user has not yet accepted. A check that fails blocks nothing. */
export async function unacceptedLosses(path: string, bytes: Uint8Array): Promise<readonly string[]> {
  const check = checks.get(path);
  if (!check || accepted.has(path)) return [];
  try {
    return await check(bytes);
  } catch {
    return [];
  }
}

export function lossPromptOf(slice: unknown): readonly string[] | undefined {
  return (slice as LossSlice | undefined)?.lossPrompt;
}

/** Shows the question for `path` and answers what the user chose. */
export function askAboutLosses(path: string, lines: readonly string[], { host }: PaneHooksContext): Promise<LossAnswer> {
  waiting.get(path)?.('cancel');
  host.setSlice(path, (slice) => ({ ...(slice as LossSlice | undefined), lossPrompt: lines }));
  return new Promise((resolve) => waiting.set(path, resolve));
}

export function answerLosses(path: string, answer: LossAnswer, { host }: PaneHooksContext): void {
  host.setSlice(path, (slice) => {
    const rest = { ...(slice as LossSlice | undefined) };
    delete rest.lossPrompt;
    return rest;
  });
  if (answer === 'overwrite') accepted.add(path);
  const resolve = waiting.get(path);
  waiting.delete(path);
  resolve?.(answer);
}
