import { describe, expect, it } from 'vitest';
import { pageToClear } from './keeping';

describe('which page leaves with the view', () => {
  const rendered = (pages: number[]) => new Set(pages);
  it.each([
    ['a fast page is cleared at once', 7, new Map<number, number>(), [7, 8], new Set([8]), 7],
    ['a slow page stays while few others are kept', 7, new Map([[7, 500], [1, 100], [2, 200]]), [1, 2, 7, 8], new Set([8]), null],
    ['with four other slow pages off screen, the one that left first goes', 7, new Map([[7, 900], [1, 300], [2, 100], [3, 200], [4, 400]]), [1, 2, 3, 4, 7], new Set<number>(), 2],
    ['slow pages still in view do not count', 7, new Map([[7, 900], [1, 300], [2, 100], [3, 200], [4, 400]]), [1, 2, 3, 4, 7], new Set([2]), null],
    ['slow pages no longer drawn do not count', 7, new Map([[7, 900], [1, 300], [2, 100], [3, 200], [4, 400]]), [1, 3, 4, 7], new Set<number>(), null],
  ])('%s', (_name, left, slow, drawn, visible, expected) => {
    expect(pageToClear(left, slow, rendered(drawn), visible)).toBe(expected);
  });
});
