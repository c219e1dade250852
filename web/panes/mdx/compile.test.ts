import { describe, expect, it } from 'vitest';
import { compileMdx, type CompileResult } from './compile';
import { syntheticModuleId } from './ids';
import { testFolder } from './testFiles';

const DOC = '/docs/guide.mdx';
const id = (path: string) => syntheticModuleId(path);

const CHART = `import { scale } from "./scale.ts";
export default function Chart({ values }) {
  return <svg width={scale(values.length)}>{values.map((v) => <rect key={v} height={v} />)}</svg>;
}
`;
const SCALE = `import type { Unit } from "./units.ts";
export const scale = (n: number, unit?: Unit): number => n * 10;
`;

function compile(source: string, files: Record<string, string | null>, grants: string[] = []) {
  const folder = testFolder(files);
  return { folder, result: compileMdx(source, { documentPath: DOC, rootPath: DOC, onGrant: (path) => grants.push(path), io: folder }) };
}

function ok(result: CompileResult) {
  if (!result.ok) throw new Error(`compile failed: ${result.error.kind}: ${result.error.message}`);
  return result;
}

describe('compiling a document with its imports', () => {
  it('compiles the document, a JSX component and the TypeScript helper it imports, each once', async () => {
    const grants: string[] = [];
    const source = '# Sales\n\nimport Chart from "./Chart.jsx"\n\n<Chart values={[1, 2]} />\n\nAgain: <Chart values={[3]} />\n';
    const { folder, result } = compile(source, { '/docs/Chart.jsx': CHART, '/docs/scale.ts': SCALE, '/docs/units.ts': 'export type Unit = "px";' }, grants);
    const { entryId, modules } = ok(await result);
    expect(entryId).toBe(id(DOC));
    expect(Object.keys(modules).sort()).toEqual([id('/docs/Chart.jsx'), id(DOC), id('/docs/scale.ts')].sort());
    expect(modules[id(DOC)].kind).toBe('mdx');
    expect(modules[id('/docs/Chart.jsx')]).toMatchObject({ kind: 'cjs', code: expect.stringContaining("createElement('svg'") });
    expect(modules[id('/docs/scale.ts')].code).not.toContain(': number');
    // A type-only import is no dependency.
    expect(folder.reads.get('/docs/units.ts')).toBeUndefined();
    expect(grants.sort()).toEqual(['/docs/Chart.jsx', '/docs/scale.ts']);
    // The document's imports go through the frame's loader, never through the platform's.
    expect(modules[id(DOC)].code).toContain('_tlRequire(');
    expect(modules[id(DOC)].code).not.toMatch(/\bimport\s*\(/);
  });

  it('compiles every file of a cycle once', async () => {
    const { folder, result } = compile('import A from "./a.mdx"\nimport Self from "./guide.mdx"\n\n<A />', {
      '/docs/guide.mdx': 'never read',
      '/docs/a.mdx': 'import B from "./b.jsx"\n\nexport const name = "a"\n\n<B />',
      '/docs/b.jsx': 'import { name } from "./a.mdx";\nimport "./b.jsx";\nexport default () => <i>{name}</i>;',
    });
    const { modules } = ok(await result);
    expect(Object.keys(modules)).toHaveLength(3);
    expect(Object.fromEntries(folder.reads)).toEqual({ '/docs/a.mdx': 1, '/docs/b.jsx': 1 });
  });

  it('follows `export … from` and `import()` in module syntax and expressions', async () => {
    const source = 'export { rate } from "./rates.js"\nexport const later = () => import("./later.md")\n\n{String(typeof import("./inline.ts"))}\n';
    const { result } = compile(source, { '/docs/rates.js': 'export const rate = 2;', '/docs/later.md': '# Later', '/docs/inline.ts': 'export {};' });
    const { modules } = ok(await result);
    expect(Object.keys(modules).sort()).toEqual([id('/docs/inline.ts'), id('/docs/later.md'), id('/docs/rates.js'), id(DOC)].sort());
  });

  it('takes imports only from module syntax: code samples and strings show them without importing', async () => {
    const source = [
      'A sample of a component page:',
      '',
      '```jsx',
      'import x from "react"',
      'import "../outside.js"',
      'const lazy = await import("lodash")',
      '```',
      '',
      '    import y from "indented-code"',
      '',
      'and inline `import z from "inline"`.',
      '',
      'export const note = `',
      'import w from "template"',
      '`',
    ].join('\n');
    const { modules } = ok(await compile(source, {}).result);
    const code = modules[id(DOC)].code;
    expect(Object.keys(modules)).toEqual([id(DOC)]);
    // The samples reach the page as written.
    expect(code).toContain('import x from \\"react\\"');
    expect(code).toContain('await import(\\"lodash\\")');
  });

  it('takes a script’s imports from its code, not from its strings and comments', async () => {
    const chart = ['// import a from "commented"', 'const doc = `', 'import b from "in-a-template"', '`;', 'const s = "require(\'quoted\')";', 'export default () => doc + s;'].join('\n');
    const { result } = compile('import C from "./Chart.jsx"\n\n<C />', { '/docs/Chart.jsx': chart });
    expect(Object.keys(ok(await result).modules)).toHaveLength(2);
  });

  it.each([
    ['import x from "lodash"', 'bare-import'],
    ['import y from "../up.js"', 'escapes-root'],
    ['import z from "./data.json"', 'bad-extension'],
    ['import r from "https://cdn.test/r.js"', 'remote-import'],
    ['import a from "/etc/a.js"', 'absolute-path'],
    ['import m from "./missing.jsx"', 'escapes-root'],
    ['import u from "./locked.js"', 'unreadable'],
    ['import N from "./Nested.jsx"', 'bare-import'],
  ])('refuses %s with %s', async (line, kind) => {
    const { result } = compile(`${line}\n\n# Title\n`, { '/docs/locked.js': null, '/docs/Nested.jsx': 'import React from "react";\nexport default () => null;' });
    const answer = await result;
    expect(answer.ok).toBe(false);
    if (!answer.ok) expect(answer.error.kind).toBe(kind);
  });

  it('reports a syntax error with its place, naming the imported file it is in', async () => {
    const own = await compile('# Title\n\n<div>{1 +}</div>\n\nMore.\n', {}).result;
    expect(own).toMatchObject({ ok: false, error: { kind: 'syntax', line: 3 } });

    const imported = await compile('import C from "./Chart.jsx"\n\n<C />', { '/docs/Chart.jsx': 'export default () => <div>;\n' }).result;
    expect(imported).toMatchObject({ ok: false, error: { kind: 'syntax', message: expect.stringMatching(/^\.\/Chart\.jsx: /), line: 1 } });
  });

  it('puts the pictures beside a page into it, and leaves the others as written', async () => {
    const pictures = new Map<string, Promise<string | null>>();
    const folder = testFolder({ '/docs/bar.svg': '<svg/>', '/docs/img/my pic.png': 'png', '/docs/parts/Card.mdx': '![up](../bar.svg)', '/out.png': 'x' });
    const read: string[] = [];
    const io = { ...folder, asset: async (doc: string, rel: string, root: string) => (read.push(rel), folder.asset(doc, rel, root)) };
    const source = [
      'import Card from "./parts/Card.mdx"',
      '',
      '![bar](./bar.svg) ![again](bar.svg) ![spaced](img/my%20pic.png) ![far](https://example.com/a.png) ![out](../out.png) ![gone](./gone.png)',
      '',
      '<img src="./bar.svg" alt="bar" />',
    ].join('\n');
    const compileOnce = () => compileMdx(source, { documentPath: DOC, rootPath: DOC, io, pictures });
    const { modules } = ok(await compileOnce());
    const svg = `data:image/svg+xml;base64,${btoa('<svg/>')}`;
    const page = modules[id(DOC)].code;
    expect(page.split(svg)).toHaveLength(4);
    expect(page).toContain(`data:image/png;base64,${btoa('png')}`);
    expect(page).toContain('https://example.com/a.png');
    expect(page).toContain('../out.png');
    expect(page).toContain('./gone.png');
    expect(modules[id('/docs/parts/Card.mdx')].code).toContain(svg);
    // Read once; a picture that was missing is looked for again.
    const before = read.length;
    await compileOnce();
    expect(read.slice(before).sort()).toEqual(['../out.png', './gone.png']);
  });
});
