import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, removeFakeShell } from '../testShell';
import type { Saver } from '../saving/saver';
import { createTestHost, doc } from '../saving/testHost';
import type { HtmlPageBuffer } from '../workspace/paneProps';
import type { ViewMode } from '../workspace/types';
import {
  buildSnapshot,
  createSetupPreparation,
  parseSnapshot,
  rebuildSnapshot,
  restoreSetupRecovery,
  type PreparationHost,
  type RecoveredDocument,
  type SetupRecoverySnapshot,
} from './recovery';

let stored: string | null;

beforeEach(() => {
  stored = null;
  installFakeShell({
    save_setup_recovery: (args) => {
      stored = (args as { snapshot: string }).snapshot;
      return null;
    },
    load_setup_recovery: () => stored,
    clear_setup_recovery: () => {
      stored = null;
      return null;
    },
  });
});
afterEach(() => removeFakeShell());

function source(pages: Record<string, HtmlPageBuffer> = {}) {
  const host = createTestHost([
    doc('/d/clean.md', { format: 'md', content: 'same' }),
    doc('/d/notes.md', { format: 'md', content: 'old', assetUrl: 'x' }),
    doc('/d/w.docx', { format: 'docx', assetUrl: 'tessel-stream://w' }),
    doc('/d/p.webp', { format: 'image' }),
    doc('/s/index.html', { format: 'html', content: '<p>' }),
  ]);
  host.active = '/d/w.docx';
  host.edits.set('/d/notes.md', 'new');
  host.changed.add('/d/w.docx');
  host.changed.add('/d/p.webp');
  host.saveFns.set('/d/w.docx', () => new Uint8Array([80, 75]));
  const imageFn = vi.fn(() => ({ buffer: new Uint8Array([1, 2]), mime: 'image/webp' }));
  host.saveFns.set('/d/p.webp', imageFn);
  if (Object.keys(pages).length > 0) host.slices.set('/s/index.html', { pages, apply: 0 });
  const views: Record<string, ViewMode> = { '/d/notes.md': 'source' };
  const full: PreparationHost = {
    ...host,
    viewOf: (path) => views[path],
    hooks: { host, saver: {} as Saver },
    showError: vi.fn(),
    destroyWindow: vi.fn(async () => {}),
  };
  return { host, full, imageFn };
}

describe('packing unsaved work', () => {
  it('keeps every edited document in tab order with its bytes or text', async () => {
    const pages = { '/s/b.html': { original: 'b', edited: 'b2', encoding: 'UTF-8' } };
    const { full, imageFn } = source(pages);
    const snapshot = await buildSnapshot(full);
    expect(snapshot.version).toBe(1);
    expect(snapshot.activePath).toBe('/d/w.docx');
    expect(snapshot.documents.map((d) => d.document.path)).toEqual(['/d/notes.md', '/d/w.docx', '/d/p.webp', '/s/index.html']);
    const [md, docx, image, html] = snapshot.documents;
    expect(md).toMatchObject({ view: 'source', editedText: 'new' });
    expect(md!.document).not.toHaveProperty('assetUrl');
    expect(md!.document).not.toHaveProperty('tabKey');
    expect(docx!.binary).toEqual({ base64: 'UEs=', mime: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document' });
    expect(imageFn).toHaveBeenCalledWith('webp');
    expect(image!.binary).toEqual({ base64: 'AQI=', mime: 'image/webp' });
    expect(html!.htmlPages).toEqual(pages);
  });

  it('a Word document its pane cannot serialise fails by name', async () => {
    const { host, full } = source();
    host.saveFns.delete('/d/w.docx');
    await expect(buildSnapshot(full)).rejects.toThrow('Could not preserve w.docx.');
  });

  it('prepares once, destroys the window, and after a failure may try again', async () => {
    const { host, full } = source();
    host.saveFns.delete('/d/w.docx');
    const prepare = createSetupPreparation(full);
    expect(await prepare()).toBe(false);
    expect(full.showError).toHaveBeenCalledWith('Setup could not preserve unsaved changes: Could not preserve w.docx.');
    expect(full.destroyWindow).not.toHaveBeenCalled();
    host.saveFns.set('/d/w.docx', () => new Uint8Array([1]));
    expect(await prepare()).toBe(true);
    expect(await prepare()).toBe(false);
    expect(full.destroyWindow).toHaveBeenCalledTimes(1);
    expect(parseSnapshot(stored)?.documents).toHaveLength(3);
  });
});

describe('unpacking', () => {
  it.each([
    ['no text', null],
    ['invalid JSON', '{'],
    ['another version', '{"version":2,"documents":[]}'],
    ['no documents', '{"version":1}'],
  ])('%s is no snapshot', (_name, text) => {
    expect(parseSnapshot(text)).toBeNull();
  });

  it('rebuilds each document with its edits, pages, view and bytes', async () => {
    const pages = { '/s/b.html': { original: 'b', edited: 'b2' } };
    const snapshot = await buildSnapshot(source(pages).full);
    const docs = rebuildSnapshot(JSON.parse(JSON.stringify(snapshot)) as SetupRecoverySnapshot);
    expect(docs.map((d) => [d.record.path, d.record.content, d.changed, d.view])).toEqual([
      ['/d/notes.md', 'old', undefined, 'source'],
      ['/d/w.docx', 'UEs=', true, 'preview'],
      ['/d/p.webp', 'data:image/webp;base64,AQI=', true, 'preview'],
      ['/s/index.html', '<p>', undefined, 'preview'],
    ]);
    expect(docs[0]!.editedText).toBe('new');
    expect(docs[3]!.slice).toEqual({ pages, apply: 1 });
  });

  function target(active: string | null = null) {
    const inserted: RecoveredDocument[] = [];
    const errors: string[] = [];
    return { inserted, errors, host: { insertRecovered: (d: RecoveredDocument) => void inserted.push(d), activePath: () => active, showError: (t: string) => void errors.push(t) } };
  }

  it.each([
    ['the stored active path', '/d/b.md', null, '/d/b.md'],
    ['the first document when nothing is active', '/d/gone.md', null, '/d/a.md'],
    ['nothing when a document is already active', '/d/gone.md', '/d/other.md', null],
  ])('activates %s', async (_name, activePath, active, expected) => {
    stored = JSON.stringify({
      version: 1,
      activePath,
      documents: [
        { document: { path: '/d/a.md', displayName: 'a.md', format: 'md', content: '' }, view: 'preview', editedText: 'A' },
        { document: { path: '/d/b.md', displayName: 'b.md', format: 'md', content: '' }, view: 'preview', editedText: 'B' },
      ],
    });
    const t = target(active);
    expect(await restoreSetupRecovery(t.host)).toBe(expected);
    expect(t.inserted).toHaveLength(2);
    expect(stored).toBeNull();
  });

  it('missing bytes keep the snapshot and insert nothing', async () => {
    stored = JSON.stringify({
      version: 1,
      activePath: null,
      documents: [
        { document: { path: '/d/a.md', displayName: 'a.md', format: 'md', content: '' }, view: 'preview', editedText: 'A' },
        { document: { path: '/d/w.docx', displayName: 'w.docx', format: 'docx', content: '' }, view: 'preview' },
      ],
    });
    const kept = stored;
    const t = target();
    expect(await restoreSetupRecovery(t.host)).toBeNull();
    expect(t.errors).toEqual(['Setup recovery could not be restored: Recovery data is missing for w.docx.']);
    expect(t.inserted).toEqual([]);
    expect(stored).toBe(kept);
  });
});
