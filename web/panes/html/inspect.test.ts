import { describe, expect, it } from 'vitest';
import type { TargetDescription } from './bridge';
import { locateInSource, scoreRun, textRuns } from './inspect';

const target = (text: string, more: Partial<TargetDescription> = {}): TargetDescription => ({ text, classNames: [], ...more });
const picked = (source: string, t: TargetDescription) => {
  const range = locateInSource(source, t);
  return range && source.slice(range.from, range.to);
};

describe('text runs of a page', () => {
  it('skips scripts, styles, noscript and template, and knows the element each run sits in', () => {
    const source = `<!doctype html><!-- <p>no</p> --><html><head><style>p{}</style><script>if (a<b) x()</script></head>
<body><div id="main" class="wide box"><p>One &amp; <br>two</p><img src="a.png"/><noscript><p>hidden</p></noscript>
<template><p>later</p></template><span a=">">After</span></div></body></html>`;
    expect(textRuns(source).map(({ text, tagName, id, classNames }) => [text, tagName, id, classNames.join(' ')])).toEqual([
      ['One &', 'p', '', ''],
      ['two', 'p', '', ''],
      ['After', 'span', '', ''],
    ]);
  });

  it.each([
    [{ text: 'hello world', tagName: 'p', id: 'x', classNames: ['a', 'b'] }, target('Hello World', { tagName: 'P', id: 'x', classNames: ['a', 'b', 'c'] }), 10 + 30 + 50 + 8 + 12],
    [{ text: 'say hello world now', tagName: 'p', id: '', classNames: [] }, target('hello world'), 10],
    [{ text: 'other', tagName: 'div', id: '', classNames: [] }, target('hello'), 0],
  ])('scores %j against %j as %i', (run, t, score) => {
    expect(scoreRun(run, t)).toBe(score);
  });
});

describe('from the preview to the source', () => {
  it.each([
    ['the text inside its run', '<p>Before</p>\n<p class="lead">A   quick\n  brown fox</p>', target('quick brown', { tagName: 'p', classNames: ['lead'] }), 'quick\n  brown'],
    ['case-insensitively', '<h1>Title Case</h1>', target('title case'), 'Title Case'],
    ['with entities', '<p>Fish &amp; chips</p>', target('Fish & chips'), 'Fish &amp; chips'],
    ['the id over the text', '<p>Same</p><p id="two">Same</p>', target('Same', { id: 'two' }), 'Same'],
    ['the earliest run on a tie', '<li>Item</li><li>Item</li>', target('Item', { tagName: 'li' }), 'Item'],
  ])('finds %s', (_name, source, t, text) => {
    expect(picked(source, t)).toBe(text);
  });

  it('prefers the element with the id, and answers null when nothing matches', () => {
    const source = '<p>Same</p><p id="two">Same</p>';
    expect(locateInSource(source, target('Same', { id: 'two' }))!.from).toBe(source.lastIndexOf('Same'));
    expect(locateInSource(source, target('Nothing like it'))).toBeNull();
  });

  it('falls back to the whole run when the text is not inside it', () => {
    const source = '<p class="note">Something else</p>';
    expect(picked(source, target('elsewhere', { tagName: 'p', classNames: ['note'] }))).toBe('Something else');
  });
});
