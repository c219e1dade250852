// The style sheets the editor needs, put in the page once: the library's own
// (with its one rule for every editable element narrowed to its root, so that
// other editors keep their caret colour and focus outline), and the local
// faces that stand in for Office fonts.
import libraryCss from '@eigenpal/docx-editor-react/styles.css?inline';
import { standInFaces } from './palette';

/** The library's sheet with its global editable-element rule kept inside its root. */
export function scopedLibraryCss(css: string): string {
  return css.replace(/(^|[}])\[contenteditable=true\]\{/g, '$1.ep-root [contenteditable=true]{');
}

let installed = false;

export function installStyles(): void {
  if (installed) return;
  installed = true;
  const sheet = document.createElement('style');
  sheet.setAttribute('data-tl-docx-styles', '');
  sheet.textContent = `${scopedLibraryCss(libraryCss)}\n${standInFaces()}`;
  document.head.appendChild(sheet);
}
