// Live checks of Markdown and HTML source: trailing whitespace and unbalanced tags.
import { isClosingTag, isSelfClosing, splitMarkup, tagName, VOID_ELEMENTS } from './format';
import type { SourceLanguage } from './language';

export interface SourceDiagnostic {
  from: number;
  to: number;
  severity: 'info' | 'warning';
  message: string;
  source: 'Tessel';
}

function diagnostic(from: number, to: number, severity: SourceDiagnostic['severity'], message: string): SourceDiagnostic {
  return { from, to, severity, message, source: 'Tessel' };
}

function trailingWhitespace(text: string): SourceDiagnostic[] {
  const found: SourceDiagnostic[] = [];
  const pattern = /[ \t]+(?=\r?\n|\r|$)/g;
  let match: RegExpExecArray | null;
  while ((match = pattern.exec(text)) !== null) {
    found.push(diagnostic(match.index, match.index + match[0].length, 'info', 'Trailing whitespace.'));
  }
  return found;
}

interface OpenTag {
  name: string;
  from: number;
  to: number;
}

function unbalancedTags(text: string): SourceDiagnostic[] {
  const found: SourceDiagnostic[] = [];
  const stack: OpenTag[] = [];
  for (const piece of splitMarkup(text)) {
    if (piece.kind !== 'markup') continue;
    const name = tagName(piece.text);
    // Comments, declarations and processing instructions have no name.
    if (!name) continue;
    if (isClosingTag(piece.text)) {
      const top = stack[stack.length - 1];
      if (!top) {
        found.push(diagnostic(piece.from, piece.to, 'warning', `Closing </${name}> has no opening tag.`));
      } else if (top.name !== name) {
        found.push(diagnostic(piece.from, piece.to, 'warning', `Closing </${name}> does not match <${top.name}>.`));
      } else {
        stack.pop();
      }
      continue;
    }
    if (VOID_ELEMENTS.has(name) || isSelfClosing(piece.text)) continue;
    stack.push({ name, from: piece.from, to: piece.to });
  }
  for (const open of stack) found.push(diagnostic(open.from, open.to, 'warning', `<${open.name}> is not closed.`));
  return found;
}

/** The diagnostics of `text`, by start and then end; none for plain text. */
export function sourceDiagnostics(language: SourceLanguage, text: string): SourceDiagnostic[] {
  if (language === 'plain') return [];
  const found = trailingWhitespace(text);
  if (language === 'html') found.push(...unbalancedTags(text));
  return found.sort((a, b) => a.from - b.from || a.to - b.to);
}
