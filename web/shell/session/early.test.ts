import { afterEach, describe, expect, it, vi } from 'vitest';
import { removeFakeShell } from '../testShell';
import { installFakeBackend } from '../workspace/testBackend';
import { showWindowOnce } from '../window';
import { beginEarlyOpen, listenForFiles, resetEarlyOpen, takeEarlyRead, takeInitialPaths } from './early';

async function settle() {
  for (let i = 0; i < 10; i += 1) await Promise.resolve();
}

afterEach(() => {
  resetEarlyOpen();
  removeFakeShell();
});

describe('the files asked for at start', () => {
  it('are taken once and read at once with their pane warmed, their panes\' code loads once the window is shown, and each read is handed over once', async () => {
    const backend = installFakeBackend(
      { '/d/a.png': 'png', '/d/b.md': '# B' },
      { initial_open_paths: () => ['/d/a.png', '/d/b.md', '/d/c.pptx'], set_background_color: () => null, show_window: () => null },
    );
    const load = vi.fn();
    const warm = vi.fn();
    beginEarlyOpen({ load, warm });
    expect(await takeInitialPaths()).toEqual(['/d/a.png', '/d/b.md', '/d/c.pptx']);
    await settle();
    // The unsupported file is left to the opening, which says why.
    expect(backend.calls('read_document').map(([, args]) => (args as { path: string }).path)).toEqual(['/d/a.png', '/d/b.md']);
    expect(warm.mock.calls.map(([doc]) => [doc.format, doc.path])).toEqual([
      ['image', '/d/a.png'],
      ['md', '/d/b.md'],
    ]);
    // Evaluating a pane's code would hold up the window's first frame.
    expect(load).not.toHaveBeenCalled();
    await showWindowOnce();
    await settle();
    expect(load.mock.calls).toEqual([['image'], ['md']]);
    expect((await takeEarlyRead('/d/b.md'))?.content).toBe('# B');
    expect(takeEarlyRead('/d/b.md')).toBeNull();
    // A second ask goes to the backend again.
    expect(await takeInitialPaths()).toEqual(['/d/a.png', '/d/b.md', '/d/c.pptx']);
    expect(backend.calls('initial_open_paths')).toHaveLength(2);
  });

  it('keeps a file the system sends before the restore listens, and hands it over with the subscription', async () => {
    const backend = installFakeBackend();
    beginEarlyOpen({ load: () => {}, warm: () => {} });
    await settle();
    backend.shell.emit('open-file', { path: '/d/late.txt' });
    const opened: string[] = [];
    await listenForFiles((path) => opened.push(path));
    expect(opened).toEqual(['/d/late.txt']);
    backend.shell.emit('open-file', '/d/later.txt');
    expect(opened).toEqual(['/d/late.txt', '/d/later.txt']);
    expect(backend.shell.listenerCount('open-file')).toBe(1);
  });

  it('without an early start, asks the backend and subscribes as it is asked', async () => {
    const backend = installFakeBackend({}, { initial_open_paths: () => ['/d/a.md'] });
    expect(await takeInitialPaths()).toEqual(['/d/a.md']);
    expect(takeEarlyRead('/d/a.md')).toBeNull();
    const opened: string[] = [];
    await listenForFiles((path) => opened.push(path));
    backend.shell.emit('open-file', '/d/b.md');
    expect(opened).toEqual(['/d/b.md']);
  });
});
