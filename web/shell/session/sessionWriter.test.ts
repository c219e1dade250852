import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, removeFakeShell, type FakeShell } from '../testShell';
import { counterAfter, draftNumber, readDraftSession } from './draftSession';
import { createSessionWriter } from './sessionWriter';

let shell: FakeShell;
const sent = () => shell.invoke.mock.calls.map(([command, args]) => (args ? [command, args] : [command]));

beforeEach(() => {
  localStorage.clear();
  shell = installFakeShell({ save_session: () => null, clear_session: () => null });
});
afterEach(() => removeFakeShell());

describe('draft session', () => {
  it.each([
    ['["untitled:1","/d/a.md","untitled:1","untitled:x",3]', ['untitled:1']],
    ['{"open":["untitled:1"]}', []],
    ['not json', []],
  ])('%s reads as %j', (stored, open) => {
    localStorage.setItem('tl.session.open', stored);
    expect(readDraftSession().open).toEqual(open);
  });

  it.each([
    ['untitled:12', 12],
    ['untitled:', null],
    ['/d/untitled:3', null],
  ])('draft number of %s is %s', (path, n) => {
    expect(draftNumber(path)).toBe(n);
  });

  it('drafts 2 and 5 restored make the next draft number 6', () => {
    expect(counterAfter(1, ['untitled:2', 'untitled:5'])).toBe(6);
    expect(counterAfter(9, ['untitled:2'])).toBe(9);
  });
});

describe('session writer', () => {
  const paths = ['untitled:1', '/d/a.md', 'web:https://x.org', '/d/b.md'];

  it('writes nothing before start-up is complete', () => {
    const writer = createSessionWriter();
    writer.write({ paths, activePath: '/d/a.md', restoreSession: true });
    expect(localStorage.length).toBe(0);
    expect(shell.invoke).not.toHaveBeenCalled();
  });

  it('stores drafts locally and file tabs in the backend, each once per change', async () => {
    const writer = createSessionWriter();
    writer.markStartupComplete();
    writer.write({ paths, activePath: 'untitled:1', restoreSession: true });
    expect(localStorage.getItem('tl.session.open')).toBe('["untitled:1"]');
    expect(localStorage.getItem('tl.session.active')).toBe('untitled:1');
    writer.write({ paths, activePath: 'untitled:1', restoreSession: true });
    writer.write({ paths, activePath: '/d/b.md', restoreSession: true });
    expect(localStorage.getItem('tl.session.active')).toBeNull();
    await vi.waitFor(() =>
      expect(sent()).toEqual([
      ['save_session', { tabs: [['/d/a.md', false], ['/d/b.md', false]] }],
      ['save_session', { tabs: [['/d/a.md', false], ['/d/b.md', true]] }],
      ]),
    );
  });

  it('with restoreSession off the backend session is cleared on the first change', async () => {
    const writer = createSessionWriter();
    writer.markStartupComplete();
    writer.write({ paths, activePath: null, restoreSession: false });
    writer.write({ paths: paths.slice(1), activePath: null, restoreSession: false });
    await vi.waitFor(() => expect(sent()).toEqual([['clear_session']]));
    expect(localStorage.getItem('tl.session.open')).toBe('[]');
  });
});
