// What pasted text becomes in the hybrid editor: text that looks like Markdown is built into
// blocks; anything else is pasted as plain text.

const MARKDOWN_LINE = /^ {0,3}(?:#{1,6} |> |[-*+] |\d+\. |```|~~~)/m;
const MARKDOWN_CHARS = /[*_`[\]]/;

export function looksLikeMarkdown(text: string): boolean {
  return text.includes('\n') || MARKDOWN_LINE.test(text) || MARKDOWN_CHARS.test(text);
}
