import { describe, expect, it } from 'vitest';
import { EDITOR_VIEW_KEY, storedViewState } from './viewState';

describe('the editor state kept in view metadata', () => {
  it.each([
    ['nothing stored', undefined, null],
    ['another pane\'s state only', { scroll: 40 }, null],
    ['a full state', { [EDITOR_VIEW_KEY]: { anchor: 12, head: 30, scrollTop: 4000, scrollLeft: 8 } }, { anchor: 12, head: 30, scrollTop: 4000, scrollLeft: 8 }],
    ['a selection without scroll offsets', { [EDITOR_VIEW_KEY]: { anchor: 5, head: 5 } }, { anchor: 5, head: 5, scrollTop: 0, scrollLeft: 0 }],
    ['fractions', { [EDITOR_VIEW_KEY]: { anchor: 5.7, head: 2.2, scrollTop: 10.5, scrollLeft: 0 } }, { anchor: 5, head: 2, scrollTop: 10.5, scrollLeft: 0 }],
    ['a negative position', { [EDITOR_VIEW_KEY]: { anchor: -1, head: 2 } }, null],
    ['text where numbers belong', { [EDITOR_VIEW_KEY]: { anchor: '3', head: 3 } }, null],
    ['a damaged scroll offset', { [EDITOR_VIEW_KEY]: { anchor: 3, head: 3, scrollTop: 'far' } }, { anchor: 3, head: 3, scrollTop: 0, scrollLeft: 0 }],
  ])('%s', (_name, meta, expected) => {
    expect(storedViewState(meta as Record<string, unknown> | undefined)).toEqual(expected);
  });
});
