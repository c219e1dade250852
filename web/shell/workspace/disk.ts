// Changes made to open files by other programs: compared with what was last
// read, reloaded silently when the document is clean, asked about when it is not.
import { fileFingerprint, readDocument } from '../bridge';
import { flushPendingEdits } from '../saving';
import type { Core } from './core';
import { paneFor } from './registry';
import { decideReload, RELOAD_FAILED } from './rules';
import { upsertDoc } from './state';
import type { Fingerprint, OpenDocument } from './types';

export function createDisk(core: Core) {
  const { update, edits, doc, getState } = core;
  const selfSaved = new Map<string, number>();

  // Writes of the workspace under way, by path: a change event may come before the write answers.
  const writes = new Map<string, number>();

  function markSelfSaved(path: string): void {
    selfSaved.set(path, core.now());
  }

  function beginWrite(path: string): () => void {
    writes.set(path, (writes.get(path) ?? 0) + 1);
    let ended = false;
    return () => {
      if (ended) return;
      ended = true;
      const left = (writes.get(path) ?? 1) - 1;
      if (left > 0) writes.set(path, left);
      else writes.delete(path);
      markSelfSaved(path);
    };
  }

  /** The open document whose pane holds `path` besides its own file (a page of an HTML site), with its fingerprint. */
  function holderOf(path: string): { holder: OpenDocument; known: Fingerprint | undefined } | null {
    const state = getState();
    for (const holder of state.openDocs) {
      const pane = paneFor(holder.format);
      const slice = state.paneState[holder.path];
      if (slice !== undefined && pane.watched?.(slice).includes(path)) return { holder, known: pane.heldFingerprint?.(slice, path) };
    }
    return null;
  }

  async function reload(path: string, opts: { force?: boolean } = {}): Promise<void> {
    const force = opts.force === true;
    // Whether the document is clean counts what was typed just before, still held by its editor.
    flushPendingEdits();
    const record = doc(path);
    const held = record ? null : holderOf(path);
    const input = {
      path,
      force,
      now: core.now(),
      // A write under way counts as one that has just ended.
      selfSavedAt: writes.has(path) ? core.now() : selfSaved.get(path),
      known: getState().fingerprints[path] ?? held?.known,
      dirty: record ? core.isDirty(record) : undefined,
    };
    let step = decideReload(input);
    if (step === 'check-fingerprint') {
      const current = await fileFingerprint(path);
      flushPendingEdits();
      const latest = doc(path);
      // A save that finished meanwhile has stored the fingerprint of what it wrote.
      const known = getState().fingerprints[path] ?? (held ? holderOf(path)?.known : undefined);
      step = decideReload({ ...input, known, current, dirty: latest ? core.isDirty(latest) : undefined });
    }
    switch (step) {
      case 'apply':
        await applyReload(path, { unlessEdited: true });
        return;
      case 'conflict':
        update((s) => ({ ...s, conflict: { path } }));
        return;
      case 'page': {
        const holder = held && doc(held.holder.path);
        if (holder) await paneFor(holder.format).onExternalChange?.(holder, path, core.ops.hooks);
        return;
      }
      default:
        return;
    }
  }

  /** Reads the file again in place of the open document; `unlessEdited` makes typing during the read a conflict. */
  async function applyReload(path: string, opts: { unlessEdited?: boolean } = {}): Promise<void> {
    try {
      const record = await readDocument(path);
      flushPendingEdits();
      const latest = doc(path);
      if (opts.unlessEdited && latest && core.isDirty(latest)) {
        update((s) => ({ ...s, conflict: { path } }));
        return;
      }
      update((s) => upsertDoc(s, { ...record, path }));
      edits.setEdit(path, undefined);
      core.ops.saver.drafts.forget(path);
    } catch {
      core.toast(RELOAD_FAILED);
    }
  }

  function resolveConflict(choice: 'keep' | 'reload'): void {
    const conflict = getState().conflict;
    update((s) => ({ ...s, conflict: null }));
    if (!conflict || choice === 'keep') return;
    const holder = conflict.holder === undefined ? undefined : doc(conflict.holder);
    if (holder) void paneFor(holder.format).reloadHeld?.(holder, conflict.path, core.ops.hooks);
    else if (conflict.holder === undefined) void applyReload(conflict.path);
  }

  return { markSelfSaved, beginWrite, reload, applyReload, resolveConflict };
}
