// The compilers of the MDX preview, loaded on first use in a chunk of their own: the mdx-js
// compiler for .mdx and .md files and Sucrase for scripts. Each turns one file into the body of a
// function and lists what that file imports, as the compiler itself reads it: import statements,
// `export … from` and `import()` in MDX's module syntax and expressions; `require` calls in the
// transpiled script. Text that merely shows an import (a code sample, a string) never counts.
import { compile } from '@mdx-js/mdx';
import type { Program } from 'estree';
import remarkFrontmatter from 'remark-frontmatter';
import remarkGfm from 'remark-gfm';
import remarkMath from 'remark-math';
import { transform } from 'sucrase';
import { parse } from 'sucrase/dist/esm/parser';
import { TokenType } from 'sucrase/dist/esm/parser/tokenizer/types';
import type { MdxError } from './errors';
import { remarkLocalImages, type ImageLoader } from './images';

export interface CompiledFile {
  kind: 'mdx' | 'cjs';
  code: string;
  /** The specifiers the file imports, as written, in order of appearance. */
  imports: string[];
}

/** The name of the module loader inside a compiled MDX body (its function's second argument). */
const LOADER = '_tlRequire';
/** The helper mdx-js wraps around each specifier to resolve it against the file's id. */
const RESOLVE_HELPER = '_resolveDynamicMdxSpecifier';

type EsNode = { type: string; [key: string]: unknown };

const isNode = (value: unknown): value is EsNode => typeof value === 'object' && value !== null && typeof (value as EsNode).type === 'string';

const identifier = (name: string): EsNode => ({ type: 'Identifier', name });
const call = (callee: EsNode, args: EsNode[]): EsNode => ({ type: 'CallExpression', callee, arguments: args, optional: false });
const member = (object: EsNode, property: EsNode, computed = false): EsNode => ({ type: 'MemberExpression', object, property, computed, optional: false });

/** The specifier an import's source names, when it is written out. */
function specifierOf(source: unknown): string | null {
  if (!isNode(source)) return null;
  if (source.type === 'Literal' && typeof source.value === 'string') return source.value;
  const callee = source.callee as EsNode | undefined;
  const args = source.arguments as unknown[] | undefined;
  if (source.type === 'CallExpression' && callee?.type === 'Identifier' && callee.name === RESOLVE_HELPER && args?.length === 1) return specifierOf(args[0]);
  return null;
}

/**
 * Rewrites the compiled program's imports (mdx-js turns every import into `await import(…)` in a
 * function body) into calls of the frame's loader: `await import(x)` loads at once, a bare
 * `import(x)` becomes a promise of the loaded module. Each written-out specifier is collected.
 */
function rewriteImports(node: EsNode, found: string[]): EsNode {
  if (node.type === 'AwaitExpression' && isNode(node.argument) && node.argument.type === 'ImportExpression') {
    const source = node.argument.source as EsNode;
    const spec = specifierOf(source);
    if (spec !== null) found.push(spec);
    return call(identifier(LOADER), [rewriteImports(source, found)]);
  }
  if (node.type === 'ImportExpression') {
    const source = node.source as EsNode;
    const spec = specifierOf(source);
    if (spec !== null) found.push(spec);
    const resolved = call(member(identifier('Promise'), identifier('resolve')), [rewriteImports(source, found)]);
    return call(member(resolved, identifier('then')), [identifier(LOADER)]);
  }
  for (const key of Object.keys(node)) {
    const value = node[key];
    if (Array.isArray(value)) node[key] = value.map((item: unknown) => (isNode(item) ? rewriteImports(item, found) : item));
    else if (isNode(value)) node[key] = rewriteImports(value, found);
  }
  return node;
}

/** The recma step: imports rewritten and the loader taken from the function's second argument. */
function recmaLoader(options: { found: string[] }) {
  return (tree: Program) => {
    const program = rewriteImports(tree as unknown as EsNode, options.found) as unknown as Program;
    const body = program.body as unknown as EsNode[];
    let at = 0;
    while (at < body.length && typeof body[at].directive === 'string') at += 1;
    body.splice(at, 0, {
      type: 'VariableDeclaration',
      kind: 'const',
      declarations: [{ type: 'VariableDeclarator', id: identifier(LOADER), init: member(identifier('arguments'), { type: 'Literal', value: 1 }, true) }],
    });
  };
}

function place(error: { line?: unknown; column?: unknown }): Pick<MdxError, 'line' | 'column'> {
  const at: Pick<MdxError, 'line' | 'column'> = {};
  if (typeof error.line === 'number' && Number.isFinite(error.line)) at.line = error.line;
  if (typeof error.column === 'number' && Number.isFinite(error.column)) at.column = error.column;
  return at;
}

/** An .mdx or .md file (by `path`'s extension) as a function body of (runtime, loader), its local pictures put in by `images`. */
export async function compileMarkdown(text: string, id: string, path: string, images: ImageLoader): Promise<CompiledFile> {
  const imports: string[] = [];
  try {
    const file = await compile(text, {
      outputFormat: 'function-body',
      development: false,
      baseUrl: id,
      format: /\.md$/i.test(path) ? 'md' : 'mdx',
      remarkPlugins: [[remarkFrontmatter, ['yaml']], remarkGfm, remarkMath, [remarkLocalImages, { load: images }]],
      recmaPlugins: [[recmaLoader, { found: imports }]],
    });
    return { kind: 'mdx', code: String(file.value), imports };
  } catch (err) {
    const error = (err ?? {}) as { reason?: unknown; message?: unknown; line?: unknown; column?: unknown };
    const reason = typeof error.reason === 'string' && error.reason !== '' ? error.reason : typeof error.message === 'string' ? error.message : '';
    throw { kind: 'syntax', message: reason || 'MDX compile failed.', ...place(error) } satisfies MdxError;
  }
}

/** A string literal's value (the token's text, quotes included). */
function stringValue(literal: string): string {
  const inner = literal.slice(1, -1);
  if (!inner.includes('\\')) return inner;
  return inner.replace(/\\(u\{[0-9a-fA-F]+\}|u[0-9a-fA-F]{4}|x[0-9a-fA-F]{2}|\r\n|[\s\S])/g, (_all, escape: string) => {
    if (escape[0] === 'u' || escape[0] === 'x') return escape.length > 1 ? String.fromCodePoint(parseInt(escape.replace(/[ux{}]/g, ''), 16)) : escape;
    const simple: Record<string, string> = { n: '\n', r: '\r', t: '\t', b: '\b', f: '\f', v: '\v', '0': '\0', '\n': '', '\r\n': '', '\r': '' };
    return simple[escape] ?? escape;
  });
}

/** The modules plain JavaScript requires: every `require("…")` call, read from its tokens. */
export function requiredModules(code: string): string[] {
  const { tokens } = parse(code, false, false, false);
  const found: string[] = [];
  for (let i = 0; i + 3 < tokens.length; i += 1) {
    const [name, open, literal, close] = [tokens[i], tokens[i + 1], tokens[i + 2], tokens[i + 3]];
    if (name.type !== TokenType.name || code.slice(name.start, name.end) !== 'require') continue;
    const before = tokens[i - 1];
    if (before && (before.type === TokenType.dot || before.type === TokenType.questionDot)) continue;
    if (open.type === TokenType.parenL && literal.type === TokenType.string && close.type === TokenType.parenR) found.push(stringValue(code.slice(literal.start, literal.end)));
  }
  return found;
}

/** A script (.js, .jsx, .ts, .tsx by `path`) as a CommonJS function body with a classic JSX pragma. */
export function transpileScript(text: string, path: string): CompiledFile {
  const jsx = /\.(jsx|tsx)$/i.test(path);
  const typescript = /\.(ts|tsx)$/i.test(path);
  let code: string;
  try {
    code = transform(text, {
      transforms: ['imports', ...(jsx ? (['jsx'] as const) : []), ...(typescript ? (['typescript'] as const) : [])],
      jsxRuntime: 'classic',
      jsxPragma: 'createElement',
      jsxFragmentPragma: 'Fragment',
      production: true,
      disableESTransforms: true,
      filePath: path,
    }).code;
  } catch (err) {
    const error = (err ?? {}) as { message?: unknown; loc?: { line?: unknown; column?: unknown } };
    const message = typeof error.message === 'string' && error.message !== '' ? error.message : 'MDX script compile failed.';
    throw { kind: 'syntax', message, ...place(error.loc ?? {}) } satisfies MdxError;
  }
  return { kind: 'cjs', code, imports: requiredModules(code) };
}
