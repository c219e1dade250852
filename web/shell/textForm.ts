// The form of a text file that the editors do not see: CRLF line breaks and a leading byte-order
// mark. The editors work on "\n" alone; a file read with CRLF throughout, or with a mark, is
// written back the same way, so saving an edit never rewrites every line of it.

/** How a text file's bytes are laid out beyond its text. */
export interface TextForm {
  /** Every line break of the file is CR LF. */
  lineEnding?: 'crlf';
  /** The file starts with a byte-order mark. */
  bom?: boolean;
}

const BOM = '\uFEFF';

/**
 * The text as the editors work on it, and the form to write it back in. Only a file whose line
 * breaks are all CR LF is taken as a CRLF file; one that mixes breaks keeps them as they are.
 */
export function splitTextForm(raw: string): { text: string; form: TextForm } {
  const form: TextForm = {};
  let text = raw;
  if (text.startsWith(BOM)) {
    form.bom = true;
    text = text.slice(1);
  }
  const crlf = text.indexOf('\r\n') >= 0 && !/\r(?!\n)|(?<!\r)\n/.test(text);
  if (crlf) {
    form.lineEnding = 'crlf';
    text = text.replace(/\r\n/g, '\n');
  }
  return { text, form };
}

/** The text laid out in `form` again, for writing. */
export function applyTextForm(text: string, form: TextForm): string {
  const lines = form.lineEnding === 'crlf' ? text.replace(/\r?\n/g, '\r\n') : text;
  return form.bom ? BOM + lines : lines;
}
