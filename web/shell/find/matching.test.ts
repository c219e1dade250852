import { describe, expect, it } from 'vitest';
import { counterText, findMatches, pushHistory, stepState } from './matching';

const plain = { matchCase: false, wholeWord: false };
const cased = { matchCase: true, wholeWord: false };
const whole = { matchCase: false, wholeWord: true };

describe('findMatches', () => {
  it.each([
    ['whole word skips words that merely contain the query', 'cat concat cat_1 cat.', 'cat', whole, [[0, 3], [17, 20]]],
    ['without match case every casing matches', 'Hello hello HELLO', 'Hello', plain, [[0, 5], [6, 11], [12, 17]]],
    ['with match case only the exact casing', 'Hello hello HELLO', 'Hello', cased, [[0, 5]]],
    ['matches never overlap', 'aaaa', 'aa', plain, [[0, 2], [2, 4]]],
    ['an empty query finds nothing', 'anything', '', plain, []],
    ['letters of other scripts are word characters', 'déjà-vu vu', 'vu', whole, [[5, 7], [8, 10]]],
    ['digits next to the hit reject it', '2cat cat2 cat', 'cat', whole, [[10, 13]]],
    ['punctuation around the hit keeps it', '(cat)', 'cat', whole, [[1, 4]]],
    ['astral letters count as word characters', '𝒳cat cat', 'cat', whole, [[6, 9]]],
  ])('%s', (_name, text, query, options, expected) => {
    expect(findMatches(text, query, options).map((m) => [m.start, m.end])).toEqual(expected);
  });

  it('keeps offsets in the original text when lower-casing changes its length', () => {
    // "İ" lower-cases to two code units; the match after it must still point at "ab".
    const text = 'İx ab';
    const [match] = findMatches(text, 'ab', plain);
    expect(text.slice(match.start, match.end)).toBe('ab');
  });
});

describe('find state helpers', () => {
  it.each([
    [{ count: 3, activeIndex: 2 }, 1, { count: 3, activeIndex: 0 }],
    [{ count: 3, activeIndex: 0 }, -1, { count: 3, activeIndex: 2 }],
    [{ count: 0, activeIndex: -1 }, 1, { count: 0, activeIndex: -1 }],
  ])('stepping %o by %i wraps to %o', (state, delta, expected) => {
    expect(stepState(state, delta)).toEqual(expected);
  });

  it.each([
    [{ count: 0, activeIndex: -1 }, '0 / 0'],
    [{ count: 5, activeIndex: 0 }, '1 / 5'],
    [{ count: 5, activeIndex: 4 }, '5 / 5'],
  ])('counter for %o is %s', (state, text) => {
    expect(counterText(state)).toBe(text);
  });

  it('history keeps the last twelve distinct queries, most recent first', () => {
    let history: string[] = [];
    for (let i = 0; i < 14; i += 1) history = pushHistory(history, `q${i}`);
    history = pushHistory(history, 'q5');
    expect(history).toHaveLength(12);
    expect(history.slice(0, 3)).toEqual(['q5', 'q13', 'q12']);
    expect(history.filter((q) => q === 'q5')).toHaveLength(1);
    expect(history).not.toContain('q1');
  });
});
