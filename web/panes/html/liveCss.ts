// Style edits that reach the interactive page without reloading it: an edit
// that only changed the text of `<style>` elements needs no new build, and the
// texts of all the page's style elements go to the page as its live styles.

const STYLE = /(<style\b[^>]*>)([\s\S]*?)(<\/style\s*>)/gi;

/** The source with every style element emptied. */
export function withoutStyles(source: string): string {
  return source.replace(STYLE, '$1$3');
}

/** The texts of the source's style elements, one after the other. */
export function styleTexts(source: string): string {
  return [...source.matchAll(STYLE)].map((match) => match[2]).join('\n');
}
