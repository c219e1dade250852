import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, removeFakeShell, type FakeShell } from '../testShell';
import { reopenSessionTabs, restoreAtStartup, type RestoreHost } from './restore';

let shell: FakeShell;
let sessionTabs: [string, boolean][];
let initialPaths: string[] | Error;
const missing = new Set<string>();

interface Recorder extends RestoreHost {
  log: string[];
  drafts: Map<string, string>;
  toasts: string[];
  complete: boolean;
}

function recorder(restoreSession = true, recovered: string | null = null): Recorder {
  const host: Recorder = {
    log: [],
    drafts: new Map(),
    toasts: [],
    complete: false,
    open: vi.fn(async (path: string, options?: { background?: boolean }) => {
      host.log.push(`open ${path}${options?.background ? ' (background)' : ''}`);
      return path;
    }),
    loadRecent: vi.fn(async () => void host.log.push('recent')),
    restoreDraft: (path, text) => {
      host.drafts.set(path, text);
      host.log.push(`draft ${path}`);
    },
    activate: (path) => void host.log.push(`activate ${path}`),
    restoreSetupRecovery: async () => {
      host.log.push('recovery');
      return recovered;
    },
    toast: (text) => void host.toasts.push(text),
    restoreSession: () => restoreSession,
    markStartupComplete: () => {
      host.complete = true;
      host.log.push('complete');
    },
    setRestoring: (on) => void host.log.push(on ? 'restoring' : 'restored'),
  };
  return host;
}

beforeEach(() => {
  localStorage.clear();
  missing.clear();
  sessionTabs = [];
  initialPaths = [];
  shell = installFakeShell({
    initial_open_paths: () => (initialPaths instanceof Error ? Promise.reject(initialPaths) : initialPaths),
    load_session: () => sessionTabs,
    grant_known_file_token: (args) => {
      const token = (args as { token: string }).token;
      return missing.has(token) ? Promise.reject({ code: 'not_found', message: 'gone' }) : token.replace('known:', '/d/');
    },
  });
});
afterEach(() => removeFakeShell());

describe('start-up restore', () => {
  it('drafts first, then the saved tabs, the active tab, recovery, and the asked-for files last', async () => {
    localStorage.setItem('tl.session.open', JSON.stringify(['untitled:2', 'untitled:5', '/not/a/draft', 'untitled:2']));
    localStorage.setItem('tl.draft.untitled:2', 'two');
    sessionTabs = [
      ['known:a.md', false],
      ['known:b.md', true],
      ['known:c.md', false],
    ];
    missing.add('known:c.md');
    initialPaths = ['/d/asked.md'];
    const host = recorder();

    const outcome = await restoreAtStartup(host);

    expect(host.log).toEqual([
      'restoring',
      'recent',
      'draft untitled:2',
      'draft untitled:5',
      'open /d/a.md (background)',
      'open /d/b.md (background)',
      'recent',
      'activate /d/b.md',
      'recovery',
      'complete',
      'open /d/asked.md',
      'restored',
    ]);
    expect([...host.drafts]).toEqual([
      ['untitled:2', 'two'],
      ['untitled:5', ''],
    ]);
    expect(host.toasts).toEqual(['1 session file(s) not found']);
    expect(outcome).toMatchObject({ completed: true, missing: 1 });
  });

  it.each([
    ['a stored active draft stays in front', 'untitled:1', [['known:a.md', false]], 'untitled:1'],
    ['without an active file or draft, the first draft', null, [['known:a.md', false]], 'untitled:1'],
    ['without drafts, the first restored file', null, [['known:a.md', false]], '/d/a.md'],
  ] as const)('%s', async (name, activeDraft, tabs, expected) => {
    if (!name.includes('without drafts')) localStorage.setItem('tl.session.open', '["untitled:1"]');
    if (activeDraft) localStorage.setItem('tl.session.active', activeDraft);
    sessionTabs = tabs.map(([p, a]) => [p, a]);
    const host = recorder();
    await restoreAtStartup(host);
    expect(host.log.filter((line) => line.startsWith('activate'))).toEqual([`activate ${expected}`]);
  });

  it('with restoreSession off drafts come back but file tabs do not', async () => {
    localStorage.setItem('tl.session.open', '["untitled:1"]');
    sessionTabs = [['known:a.md', true]];
    const host = recorder(false);
    await restoreAtStartup(host);
    expect(host.log.filter((line) => line.startsWith('open'))).toEqual([]);
    expect(host.log).toContain('activate untitled:1');
    expect(shell.invoke.mock.calls.map(([c]) => c)).not.toContain('load_session');
  });

  it('a recovered document comes to the front', async () => {
    const host = recorder(true, '/d/recovered.docx');
    await restoreAtStartup(host);
    expect(host.log.slice(-4)).toEqual(['recovery', 'activate /d/recovered.docx', 'complete', 'restored']);
  });

  it('a failure of the initial paths ends start-up without completing it', async () => {
    localStorage.setItem('tl.session.open', '["untitled:1"]');
    initialPaths = new Error('no');
    const host = recorder();
    const outcome = await restoreAtStartup(host);
    expect(outcome.completed).toBe(false);
    expect(host.complete).toBe(false);
    expect(host.drafts.size).toBe(0);
    expect(host.log.at(-1)).toBe('restored');
  });

  it('only non-draft keys are purged from the draft store', async () => {
    localStorage.setItem('tl.draft./d/old.md', 'x');
    localStorage.setItem('tl.draft.untitled:3', 'keep');
    localStorage.setItem('tl.draft.web:x', 'y');
    await restoreAtStartup(recorder());
    expect(localStorage.getItem('tl.draft./d/old.md')).toBeNull();
    expect(localStorage.getItem('tl.draft.web:x')).toBeNull();
    expect(localStorage.getItem('tl.draft.untitled:3')).toBe('keep');
  });

  it('a file sent by the system during start-up is opened', async () => {
    const host = recorder();
    const outcome = await restoreAtStartup(host);
    shell.emit('open-file', '/d/late.md');
    expect(host.log.at(-1)).toBe('open /d/late.md');
    outcome.unlisten();
    expect(shell.listenerCount('open-file')).toBe(0);
  });
});

describe('saved tabs', () => {
  it('reopen four at a time', async () => {
    let running = 0;
    let peak = 0;
    const open = vi.fn(async (path: string) => {
      running += 1;
      peak = Math.max(peak, running);
      await new Promise((resolve) => setTimeout(resolve, 0));
      running -= 1;
      return path;
    });
    const tabs = Array.from({ length: 9 }, (_, i): [string, boolean] => [`known:${i}.md`, i === 6]);
    const result = await reopenSessionTabs(tabs, { open });
    expect(peak).toBe(4);
    expect(open).toHaveBeenCalledTimes(9);
    expect(result).toEqual({ first: '/d/0.md', active: '/d/6.md', missing: 0 });
  });

  it('come back in their saved order even when later reads finish first', async () => {
    const added: string[] = [];
    let reading = 0;
    let peak = 0;
    const open = vi.fn(async (path: string, options?: { after?: Promise<unknown> }) => {
      reading += 1;
      peak = Math.max(peak, reading);
      // The first file of each batch is the slowest to read.
      const index = Number(/(\d+)\.md$/.exec(path)![1]);
      await new Promise((resolve) => setTimeout(resolve, (4 - (index % 4)) * 5));
      reading -= 1;
      await options?.after;
      if (path === '/d/2.md') return null;
      added.push(path);
      return path;
    });
    const tabs = Array.from({ length: 6 }, (_, i): [string, boolean] => [`known:${i}.md`, false]);
    const result = await reopenSessionTabs(tabs, { open });
    expect(peak).toBe(4);
    expect(added).toEqual(['/d/0.md', '/d/1.md', '/d/3.md', '/d/4.md', '/d/5.md']);
    expect(result.missing).toBe(1);
  });

  it('a tab whose file opens to nothing counts as missing', async () => {
    const open = vi.fn(async (path: string) => (path === '/d/b.md' ? null : path));
    const result = await reopenSessionTabs([['known:a.md', false], ['known:b.md', true]], { open });
    expect(result).toEqual({ first: '/d/a.md', active: null, missing: 1 });
  });
});
