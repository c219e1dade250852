import { describe, expect, it } from 'vitest';
import { breadcrumbs, commonFolder, fileName, folderPath, relativePath } from './paths';

describe('relative path', () => {
  it.each([
    ['two folders under one parent', '/work/a/x.md', ['/work/a/x.md', '/work/b/y.md'], 'a/x.md'],
    ['the only open file', '/work/a/x.md', ['/work/a/x.md'], 'x.md'],
    ['files on two drives', 'C:\\a\\x.md', ['C:\\a\\x.md', 'D:\\b\\y.md'], 'x.md'],
    ['folders compared case-insensitively', '/Work/A/x.md', ['/Work/A/x.md', '/work/a/deep/y.md'], 'x.md'],
    ['a deeper file keeps its subfolders', '/work/a/deep/y.md', ['/Work/A/x.md', '/work/a/deep/y.md'], 'deep/y.md'],
    ['Windows paths keep their separator', 'C:\\p\\docs\\x.md', ['C:\\p\\docs\\x.md', 'c:\\P\\img\\y.png'], 'docs\\x.md'],
    ['files sharing no folder but the root', '/a/x.md', ['/a/x.md', '/b/y.md', '/c/z.md'], 'x.md'],
  ])('%s', (_case, path, open, expected) => {
    expect(relativePath(path, open)).toBe(expected);
  });

  it.each([
    [['/work/a/x.md', '/work/b/y.md'], '/work'],
    [['/work/a/x.md'], '/work/a'],
    [['C:\\a\\x.md', 'D:\\b\\y.md'], ''],
    [['C:\\p\\docs\\x.md', 'c:\\P\\img\\y.png'], 'C:\\p'],
  ])('common folder of %j is %j', (files, expected) => {
    expect(commonFolder(files)).toBe(expected);
  });
});

it.each([
  ['/work/a/x.md', 'x.md', '/work/a', 'work > a > x.md'],
  ['C:\\Users\\me\\notes.txt', 'notes.txt', 'C:\\Users\\me', 'C: > Users > me > notes.txt'],
  ['/x.md', 'x.md', '', 'x.md'],
  ['plain.md', 'plain.md', '', 'plain.md'],
])('%s: file name %j, folder %j, breadcrumbs %j', (path, name, folder, crumbs) => {
  expect([fileName(path), folderPath(path), breadcrumbs(path)]).toEqual([name, folder, crumbs]);
});
