import { describe, expect, it } from 'vitest';
import { classifyLink, cleanPath, decodedPath, dirOf, fragmentOf, isRelativeTarget, joinPath } from './links';

describe('targets written in a page', () => {
  it.each([
    ['other.html', true],
    ['  sub/page.html#part ', true],
    ['../shared/site.css', true],
    ['img.png?v=2', true],
    ['', false],
    ['   ', false],
    ['https://example.com/', false],
    ['mailto:me@example.com', false],
    ['data:image/png;base64,AAAA', false],
    ['c++:thing', false],
    ['//cdn.example.com/x.js', false],
    ['/abs/x.js', false],
    ['#top', false],
    ['?q=1', false],
    ['C:/files/a.html', false],
  ])('%j relative: %s', (target, relative) => {
    expect(isRelativeTarget(target)).toBe(relative);
  });

  it.each([
    ['a/b/c.html?x=1#y', 'a/b/c.html', 'a/b', 'y'],
    ['c.html#y?z', 'c.html', '', 'y?z'],
    ['dir/', 'dir/', 'dir', ''],
    ['page.html#caf%C3%A9', 'page.html', '', 'café'],
    ['page.html#100%', 'page.html', '', '100%'],
  ])('%j: clean path %j, directory %j, fragment %j', (target, clean, dir, fragment) => {
    expect(cleanPath(target)).toBe(clean);
    expect(dirOf(target)).toBe(dir);
    expect(fragmentOf(target)).toBe(fragment);
  });

  it.each([
    ['', 'img/a.png', 'img/a.png'],
    ['css', '../img/a.png?v=1', 'css/../img/a.png'],
    ['a/b', 'c.woff2#iefix', 'a/b/c.woff2'],
  ])('joins %j and %j', (dir, target, joined) => {
    expect(joinPath(dir, target)).toBe(joined);
  });

  it('reads escaped names as the files they stand for', () => {
    expect(decodedPath('my%20photo.png')).toBe('my photo.png');
    expect(decodedPath('plain.png')).toBeNull();
    expect(decodedPath('bad%zz.png')).toBeNull();
  });

  it.each([
    ['', { kind: 'ignore' }],
    ['#part', { kind: 'ignore' }],
    ['other.html#part', { kind: 'relative', path: 'other.html', fragment: 'part' }],
    ['docs/notes.pdf', { kind: 'relative', path: 'docs/notes.pdf', fragment: '' }],
    ['https://example.com/a', { kind: 'outside', target: 'https://example.com/a' }],
    ['/etc/passwd', { kind: 'outside', target: '/etc/passwd' }],
    ['mailto:a@b.c', { kind: 'outside', target: 'mailto:a@b.c' }],
  ])('following %j', (href, action) => {
    expect(classifyLink(href)).toEqual(action);
  });
});
