import { describe, expect, it } from 'vitest';
import { exportStem, proposedDraftName, proposedSaveAsName } from './naming';

describe('proposed names', () => {
  it.each([
    ['Meeting notes for Friday', 'txt', 'Meeting notes.txt'],
    ['con', 'txt', 'untitled.txt'],
    ['', 'txt', 'untitled.txt'],
    ['   \n ', 'md', 'untitled.md'],
    ['# Plan: a/b', 'md', '# Plan.md'],
    ['Release notes', 'mdx', 'Release notes.mdx'],
    ['<p>hello</p>', 'html', 'phellop.html'],
    ['draft', 'unknown', 'draft.txt'],
  ] as const)('a %j draft of format %s proposes %j', (text, format, name) => {
    expect(proposedDraftName(text, format)).toBe(name);
  });

  it('a file proposes its own base name, a draft its title', () => {
    expect(proposedSaveAsName('/docs/report.md', 'Anything else', 'md')).toBe('report.md');
    expect(proposedSaveAsName('untitled:3', 'Anything else', 'md')).toBe('Anything else.md');
  });

  it.each([
    ['/d/notes.md', 'notes'],
    ['/d/notes.MDX', 'notes'],
    ['/d/notes.markdown', 'notes'],
    ['/d/notes.txt', 'notes.txt'],
  ])('export name of %s is %s', (path, stem) => {
    expect(exportStem(path)).toBe(stem);
  });
});
