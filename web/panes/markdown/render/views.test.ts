import { describe, expect, it } from 'vitest';
import { isRelativeTarget, routeLink, safeHref } from '../links';
import { diagramCode, isDiagramFence } from './diagramSource';
import { cachedHighlight, highlight } from './highlight';
import { grammarName } from './languages';

describe('diagram fences', () => {
  it.each([
    ['graph', 'A-->B', 'flowchart TD\nA-->B'],
    ['GRAPH', 'graph LR; A-->B', 'graph LR; A-->B'],
    ['flowchart', '  Flowchart LR\nA-->B', '  Flowchart LR\nA-->B'],
    ['mermaid', 'sequenceDiagram\nA->>B: hi', 'sequenceDiagram\nA->>B: hi'],
    ['state', 'stateDiagram\n[*] --> A', 'stateDiagram\n[*] --> A'],
    ['state', '[*] --> A', 'stateDiagram-v2\n[*] --> A'],
    ['sankey', 'a,b,1', 'sankey-beta\na,b,1'],
  ])('%s %j', (lang, code, expected) => {
    expect(isDiagramFence(lang)).toBe(true);
    expect(diagramCode(lang, code)).toBe(expected);
  });

  it('leaves other fences to the code view', () => {
    expect(['js', 'cobol', '', null].map(isDiagramFence)).toEqual([false, false, false, false]);
  });
});

describe('highlighting', () => {
  it('finds grammars by name and alias, in any case', () => {
    expect(['js', 'TS', 'bash', 'yml', 'c++', 'python', 'cobol', '', undefined].map(grammarName)).toEqual([
      'javascript',
      'typescript',
      'shellscript',
      'yaml',
      'cpp',
      'python',
      null,
      null,
      null,
    ]);
  });

  it('colours code in both themes at once and keeps the result', async () => {
    const html = await highlight('const a = 1;', 'js');
    expect(html).toContain('--shiki-dark');
    expect(html).toContain('--shiki-light');
    expect(html).not.toMatch(/\sstyle="[^"]*;color:/);
    expect(cachedHighlight('js', 'const a = 1;')).toBe(html);
  }, 60_000);

  it('shows code of a language outside the set as plain text', async () => {
    const html = await highlight('DISPLAY "<b>".', 'cobol');
    expect(html).toContain('DISPLAY');
    expect(html).not.toContain('<b>');
    // One uncoloured token: no span carries colours of its own.
    expect(html).not.toMatch(/<span style=/);
  }, 60_000);
});

describe('links', () => {
  it.each([
    ['notes/other.md', true, { kind: 'relative', rel: 'notes/other.md' }],
    [' ../up.md ', true, { kind: 'relative', rel: '../up.md' }],
    ['#section', true, { kind: 'anchor' }],
    ['https://example.org/a', true, { kind: 'web', url: 'https://example.org/a' }],
    ['example.org', false, { kind: 'web', url: 'https://example.org' }],
    ['mailto:a@example.org', true, { kind: 'external', url: 'mailto:a@example.org' }],
    ['javascript:alert(1)', true, { kind: 'external', url: 'javascript:alert(1)' }],
    ['notes', false, { kind: 'external', url: 'notes' }],
  ])('%j (a document: %s)', (target, canOpenFiles, expected) => {
    expect(routeLink(target, canOpenFiles)).toEqual(expected);
  });

  it('tells relative targets', () => {
    expect(['a.md', 'dir/a.md', './a', '', ' ', 'C:/x', '//host/x', '/abs', '#x', '?q', 'file:a'].map(isRelativeTarget)).toEqual([
      true,
      true,
      true,
      false,
      false,
      false,
      false,
      false,
      false,
      false,
      false,
    ]);
  });

  it('puts no script or data address in the page', () => {
    expect(['javascript:alert(1)', ' JavaScript:x', 'data:text/html,x', 'vbscript:x', 'https://a.org', 'mailto:x@y', 'a.md', '#x'].map(safeHref)).toEqual([
      '',
      '',
      '',
      '',
      'https://a.org',
      'mailto:x@y',
      'a.md',
      '#x',
    ]);
  });
});
