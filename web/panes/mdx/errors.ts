// What can go wrong in an MDX preview, and how each kind of problem is shown on the error card.

export type MdxErrorKind =
  | 'bare-import'
  | 'remote-import'
  | 'absolute-path'
  | 'bad-spec'
  | 'bad-extension'
  | 'escapes-root'
  | 'unreadable'
  | 'too-large'
  | 'syntax'
  | 'internal';

export interface MdxError {
  kind: MdxErrorKind;
  message: string;
  line?: number;
  column?: number;
}

const KINDS: readonly MdxErrorKind[] = ['bare-import', 'remote-import', 'absolute-path', 'bad-spec', 'bad-extension', 'escapes-root', 'unreadable', 'too-large', 'syntax', 'internal'];

/** A kind as written by someone else; anything unknown is "internal". */
export function errorKind(value: unknown): MdxErrorKind {
  return KINDS.includes(value as MdxErrorKind) ? (value as MdxErrorKind) : 'internal';
}

export function isMdxError(value: unknown): value is MdxError {
  if (typeof value !== 'object' || value === null) return false;
  const { kind, message } = value as Record<string, unknown>;
  return KINDS.includes(kind as MdxErrorKind) && typeof message === 'string';
}

const LABELS: Partial<Record<MdxErrorKind, string>> = {
  'bare-import': 'Bare import not allowed',
  'remote-import': 'Remote import not allowed',
  'absolute-path': 'Absolute path not allowed',
  'bad-extension': 'Unsupported import extension',
  'escapes-root': "Import escapes the file's folder",
  unreadable: 'Could not read import',
  'too-large': 'Import too large',
  syntax: 'MDX syntax error',
  internal: 'MDX runtime error',
};

const HINTS: Partial<Record<MdxErrorKind, string>> = {
  'bare-import': 'Hint: import relative files only — like ./Chart.jsx or ../shared/Footer.tsx.',
  'remote-import': 'Hint: MDX cannot import remote URLs in the document viewer. Use HTML for that.',
  'absolute-path': 'Hint: use a relative path like ./component.jsx.',
  'escapes-root': "Hint: the import must stay inside this file's folder.",
  unreadable: 'Hint: check the file exists and is readable.',
  'too-large': 'Hint: split the import into smaller files.',
  syntax: 'Hint: check the MDX syntax — JSX expressions must be balanced.',
  'bad-extension': 'Hint: import only .mdx .md .js .jsx .ts .tsx files.',
  internal: 'Hint: try reloading the document.',
};

export function errorLabel(kind: MdxErrorKind): string {
  return LABELS[kind] ?? 'MDX preview error';
}

export function errorHint(kind: MdxErrorKind): string | null {
  return HINTS[kind] ?? null;
}

/** "line 3:col 7", "line 3" or "col 7"; null without either. */
export function errorPlace({ line, column }: Pick<MdxError, 'line' | 'column'>): string | null {
  const parts = [line !== undefined ? `line ${line}` : null, column !== undefined ? `col ${column}` : null].filter((part) => part !== null);
  return parts.length > 0 ? parts.join(':') : null;
}
