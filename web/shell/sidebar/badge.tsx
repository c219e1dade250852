// The small coloured format badge in front of every tab.
import { baseName, isUntitled, type DocumentFormat } from '../bridge';
import { FORMAT_TRAITS } from '../formats';

/** Each format's badge label and colour, from the format table. */
export const FORMAT_BADGES: Readonly<Record<DocumentFormat, { label: string; color: string }>> = FORMAT_TRAITS;

const NAMED: Record<string, string> = {
  '.env': 'ENV',
  '.npmrc': 'NPM',
  '.gitignore': 'GIT',
  '.gitattributes': 'GIT',
  '.editorconfig': 'EDIT',
  dockerfile: 'DOCK',
  makefile: 'MAKE',
};

const ALIASES: Record<string, string> = { jpeg: 'JPG', markdown: 'MD', text: 'TXT' };

/** The badge text: the format label for URL tabs and drafts, otherwise from the file name. */
export function badgeText(path: string, format: DocumentFormat): string {
  const label = FORMAT_BADGES[format].label;
  if (path.startsWith('web:') || isUntitled(path)) return label;
  const name = baseName(path).toLowerCase();
  if (NAMED[name]) return NAMED[name];
  const dot = name.lastIndexOf('.');
  if (dot < 0 || dot === name.length - 1) return label;
  const ext = name.slice(dot + 1);
  return ALIASES[ext] ?? ext.toUpperCase().slice(0, 4);
}

export function FormatBadge({ path, format, size = 18 }: { path: string; format: DocumentFormat; size?: number }) {
  const text = badgeText(path, format);
  const letters = Array.from(text);
  const grid = letters.length === 4;
  const letterSize = Math.min(8, Math.max(5, size * 0.42));
  return (
    <span
      role="img"
      aria-label={`${text} file`}
      data-tl-badge={text}
      className="inline-grid shrink-0 place-content-center font-bold select-none"
      style={{
        width: size,
        height: Math.round(size * 1.3),
        borderRadius: Math.max(2, size * 0.16),
        background: FORMAT_BADGES[format].color,
        color: '#fff',
        fontFamily: "'JetBrains Mono Variable', 'JetBrains Mono', monospace",
        fontSize: letterSize,
        lineHeight: 1,
        gridTemplateColumns: grid ? '1fr 1fr' : '1fr',
        columnGap: grid ? 1 : 0,
      }}
    >
      {letters.map((letter, index) => (
        <span key={index} aria-hidden="true" className="text-center">
          {letter}
        </span>
      ))}
    </span>
  );
}
