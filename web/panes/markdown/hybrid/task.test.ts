import { describe, expect, it } from 'vitest';
import { looksLikeMarkdown } from './paste';
import { toggleTask } from './task';

describe('task toggle', () => {
  it.each([
    ['- [ ] buy milk', 0, true, '- [x] buy milk'],
    ['* [X] done', 0, false, '* [ ] done'],
    ['a\n  1. [ ] first\n  2) [ ] second', 2, true, 'a\n  1. [x] first\n  2) [ ] second'],
    ['a\n  1. [ ] first\n  2) [ ] second', 17, true, 'a\n  1. [ ] first\n  2) [x] second'],
    ['> - [ ] quoted [ ] twice', 2, true, '> - [x] quoted [ ] twice'],
  ])('%j at %i → %j', (source, at, checked, expected) => {
    expect(toggleTask(source, at, checked)).toBe(expected);
  });

  it('changes nothing when the line already says so or holds no marker', () => {
    expect(toggleTask('- [x] done', 0, true)).toBeNull();
    expect(toggleTask('- plain [ ] item', 0, true)).toBeNull();
    expect(toggleTask('- [ ] x', 40, true)).toBeNull();
  });
});

describe('pasted text', () => {
  it.each([
    ['# Title', true],
    ['   ## Sub', true],
    ['> quote', true],
    ['1. first', true],
    ['```', true],
    ['two\nlines', true],
    ['a *word*', true],
    ['[link]', true],
    ['plain words', false],
    ['#hashtag', false],
    ['4 > 3', false],
  ])('%j looks like Markdown: %s', (text, expected) => {
    expect(looksLikeMarkdown(text)).toBe(expected);
  });
});
