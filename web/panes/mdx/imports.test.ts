import { describe, expect, it, vi } from 'vitest';
import { checkSpecifier, loadImport, MAX_IMPORT_CHARS, MAX_SPECIFIER_CHARS } from './imports';
import { testFolder } from './testFiles';

describe('import specifiers', () => {
  const long = `./${'a'.repeat(MAX_SPECIFIER_CHARS - 5)}.js`;
  it.each([
    ['./Chart.jsx', null],
    ['./parts/Chart.TSX', null],
    ['./notes.md', null],
    ['.hidden.js', null],
    [long, null],
    [`${long}x`, 'bad-spec'],
    ['./a\0.js', 'bad-spec'],
    ['', 'bad-spec'],
    [42, 'bad-spec'],
    ['lodash', 'bare-import'],
    ['react/jsx-runtime', 'bare-import'],
    ['@scope/pkg', 'bare-import'],
    ['https://example.com/x.js', 'remote-import'],
    ['data:text/javascript,alert(1)', 'remote-import'],
    ['node:fs', 'remote-import'],
    ['/etc/passwd.js', 'absolute-path'],
    ['../up.js', 'escapes-root'],
    ['./sub/../../up.js', 'escapes-root'],
    ['.\\..\\up.js', 'escapes-root'],
    ['./data.json', 'bad-extension'],
    ['./Chart', 'bad-extension'],
    ['./Chart.jsx?raw', 'bad-extension'],
    ['./folder/', 'bad-extension'],
  ])('%j → %s', (spec, kind) => {
    expect(checkSpecifier(spec)?.kind ?? null).toBe(kind);
  });

  it('says exactly what is wrong', () => {
    expect(checkSpecifier('')?.message).toBe('Empty import specifier.');
    expect(checkSpecifier(`${long}x`)?.message).toBe('Invalid import specifier.');
    expect(checkSpecifier('https://x.test/a.js')?.message).toBe('MDX cannot import "https://x.test/a.js" — remote imports are not allowed.');
    expect(checkSpecifier('lodash')?.message).toBe(
      `MDX cannot import "lodash" — bare package imports are not allowed. Use a relative path inside the opened file's folder.`,
    );
    expect(checkSpecifier('/a.js')?.message).toBe('MDX cannot import "/a.js" — absolute paths are not allowed.');
    expect(checkSpecifier('../up.js')?.message).toBe(`MDX import "../up.js" is outside the opened file's folder.`);
    expect(checkSpecifier('./data.json')?.message).toBe('MDX import "./data.json" must end in one of .mdx .md .js .jsx .ts .tsx');
  });
});

describe('looking an import up', () => {
  const root = '/docs/guide.mdx';
  const folder = testFolder({
    '/docs/Chart.jsx': 'export default 1',
    '/docs/locked.js': null,
    '/docs/exact.js': 'x'.repeat(MAX_IMPORT_CHARS),
    '/docs/big.js': 'x'.repeat(MAX_IMPORT_CHARS + 1),
    '/elsewhere/out.js': 'x',
  });

  it.each([
    ['./Chart.jsx', true, ''],
    ['./exact.js', true, ''],
    ['./missing.js', false, `escapes-root: MDX import "./missing.js" is outside the opened file's folder.`],
    ['./locked.js', false, 'unreadable: MDX could not read "./locked.js".'],
    ['./big.js', false, 'too-large: MDX import "./big.js" exceeds the 2 MB cap.'],
  ])('%s', async (spec, ok, problem) => {
    const onGrant = vi.fn();
    const result = await loadImport(spec, root, root, folder, onGrant);
    expect(result.ok).toBe(ok);
    if (!result.ok) expect(`${result.error.kind}: ${result.error.message}`).toBe(problem);
    // Whatever the backend granted is reported, read or not.
    expect(onGrant).toHaveBeenCalledTimes(spec === './missing.js' ? 0 : 1);
  });

  it('asks the backend relative to the importing file, inside the document folder', async () => {
    const grant = vi.fn(async () => null);
    await loadImport('./x.js', '/docs/parts/Chart.jsx', root, { grant, read: vi.fn(), asset: vi.fn() });
    expect(grant).toHaveBeenCalledWith('/docs/parts/Chart.jsx', './x.js', root);
  });
});
