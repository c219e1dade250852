// The languages fenced code is highlighted in: the highlighter's web set, each grammar loaded on
// first use in a chunk of its own, and the aliases fences commonly use.
import type { LanguageRegistration } from '@shikijs/core';

type GrammarModule = { default: LanguageRegistration[] };

export const GRAMMARS: Readonly<Record<string, () => Promise<GrammarModule>>> = {
  'angular-html': () => import('@shikijs/langs/angular-html'),
  'angular-ts': () => import('@shikijs/langs/angular-ts'),
  astro: () => import('@shikijs/langs/astro'),
  blade: () => import('@shikijs/langs/blade'),
  c: () => import('@shikijs/langs/c'),
  coffee: () => import('@shikijs/langs/coffee'),
  cpp: () => import('@shikijs/langs/cpp'),
  css: () => import('@shikijs/langs/css'),
  csv: () => import('@shikijs/langs/csv'),
  glsl: () => import('@shikijs/langs/glsl'),
  graphql: () => import('@shikijs/langs/graphql'),
  haml: () => import('@shikijs/langs/haml'),
  handlebars: () => import('@shikijs/langs/handlebars'),
  html: () => import('@shikijs/langs/html'),
  'html-derivative': () => import('@shikijs/langs/html-derivative'),
  http: () => import('@shikijs/langs/http'),
  hurl: () => import('@shikijs/langs/hurl'),
  imba: () => import('@shikijs/langs/imba'),
  java: () => import('@shikijs/langs/java'),
  javascript: () => import('@shikijs/langs/javascript'),
  jinja: () => import('@shikijs/langs/jinja'),
  jison: () => import('@shikijs/langs/jison'),
  json: () => import('@shikijs/langs/json'),
  json5: () => import('@shikijs/langs/json5'),
  jsonc: () => import('@shikijs/langs/jsonc'),
  jsonl: () => import('@shikijs/langs/jsonl'),
  jsx: () => import('@shikijs/langs/jsx'),
  julia: () => import('@shikijs/langs/julia'),
  less: () => import('@shikijs/langs/less'),
  markdown: () => import('@shikijs/langs/markdown'),
  marko: () => import('@shikijs/langs/marko'),
  mdc: () => import('@shikijs/langs/mdc'),
  mdx: () => import('@shikijs/langs/mdx'),
  php: () => import('@shikijs/langs/php'),
  postcss: () => import('@shikijs/langs/postcss'),
  pug: () => import('@shikijs/langs/pug'),
  python: () => import('@shikijs/langs/python'),
  r: () => import('@shikijs/langs/r'),
  regexp: () => import('@shikijs/langs/regexp'),
  sass: () => import('@shikijs/langs/sass'),
  scss: () => import('@shikijs/langs/scss'),
  shellscript: () => import('@shikijs/langs/shellscript'),
  sql: () => import('@shikijs/langs/sql'),
  stylus: () => import('@shikijs/langs/stylus'),
  svelte: () => import('@shikijs/langs/svelte'),
  'ts-tags': () => import('@shikijs/langs/ts-tags'),
  tsx: () => import('@shikijs/langs/tsx'),
  typescript: () => import('@shikijs/langs/typescript'),
  vue: () => import('@shikijs/langs/vue'),
  'vue-html': () => import('@shikijs/langs/vue-html'),
  'vue-vine': () => import('@shikijs/langs/vue-vine'),
  wasm: () => import('@shikijs/langs/wasm'),
  wgsl: () => import('@shikijs/langs/wgsl'),
  wit: () => import('@shikijs/langs/wit'),
  xml: () => import('@shikijs/langs/xml'),
  yaml: () => import('@shikijs/langs/yaml'),
};

export const ALIASES: Readonly<Record<string, string>> = {
  coffeescript: 'coffee',
  'c++': 'cpp',
  gql: 'graphql',
  hbs: 'handlebars',
  js: 'javascript',
  cjs: 'javascript',
  mjs: 'javascript',
  jl: 'julia',
  md: 'markdown',
  jade: 'pug',
  py: 'python',
  regex: 'regexp',
  bash: 'shellscript',
  sh: 'shellscript',
  shell: 'shellscript',
  zsh: 'shellscript',
  styl: 'stylus',
  lit: 'ts-tags',
  ts: 'typescript',
  cts: 'typescript',
  mts: 'typescript',
  yml: 'yaml',
};

/** The grammar a fence's language names (by name or alias, any case), or null when it names none of the set. */
export function grammarName(fence: string | null | undefined): string | null {
  const name = (fence ?? '').trim().toLowerCase();
  if (name === '') return null;
  if (Object.hasOwn(GRAMMARS, name)) return name;
  const alias = Object.hasOwn(ALIASES, name) ? ALIASES[name] : undefined;
  return alias ?? null;
}
