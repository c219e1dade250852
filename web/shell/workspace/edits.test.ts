import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { EditStore, LIVE_EDIT_DELAY_MS } from './edits';

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

it('stores live writes at once but tells subscribers only when typing pauses', () => {
  const store = new EditStore();
  const heard = vi.fn();
  const other = vi.fn();
  store.subscribeEdits('/a.md', heard);
  store.subscribeEdits('/b.md', other);
  store.writeEditsLive('/a.md', 'h');
  vi.advanceTimersByTime(LIVE_EDIT_DELAY_MS - 10);
  store.writeEditsLive('/a.md', 'hi');
  expect(store.getEditSnapshot('/a.md')).toBe('hi');
  vi.advanceTimersByTime(LIVE_EDIT_DELAY_MS - 1);
  expect(heard).not.toHaveBeenCalled();
  vi.advanceTimersByTime(1);
  expect(heard).toHaveBeenCalledTimes(1);
  expect(other).not.toHaveBeenCalled();
});

it('replacing the map notifies exactly the paths whose text changed, at once', () => {
  const store = new EditStore();
  store.writeEdits(new Map([['/a', '1'], ['/b', '2'], ['/c', '3']]));
  const heard: string[] = [];
  for (const path of ['/a', '/b', '/c', '/d']) store.subscribeEdits(path, () => heard.push(path));
  store.writeEdits(new Map([['/a', '1'], ['/b', 'two'], ['/d', '4']]));
  expect(heard.sort()).toEqual(['/b', '/c', '/d']);
  expect(store.getEditSnapshot('/c')).toBeUndefined();
});

it('a full replacement supersedes a pending live notification', () => {
  const store = new EditStore();
  const heard = vi.fn();
  store.subscribeEdits('/a', heard);
  store.writeEditsLive('/a', 'typing');
  store.setEdit('/a', 'saved');
  expect(heard).toHaveBeenCalledTimes(1);
  vi.advanceTimersByTime(LIVE_EDIT_DELAY_MS * 2);
  expect(heard).toHaveBeenCalledTimes(1);
});

it('stops notifying after unsubscribe', () => {
  const store = new EditStore();
  const heard = vi.fn();
  const stop = store.subscribeEdits('/a', heard);
  stop();
  store.setEdit('/a', 'x');
  expect(heard).not.toHaveBeenCalled();
});
