// A printed copy of the preview: the rendered document out of the frame's markup, in the reading
// style's light colours whatever the theme, with nothing of it that runs.
import { readingStyle } from './readingStyle';

const PRINT_PAGE = '.tl-mdx-print';

/** The markup to print for the frame's document markup `html`. */
export function printMarkup(html: string): string {
  const page = new DOMParser().parseFromString(html, 'text/html');
  const content = page.getElementById('root')?.innerHTML ?? '';
  // On white paper.
  return `<style>${readingStyle(PRINT_PAGE)}${PRINT_PAGE}{--tl-bg:#fff}</style><div class="tl-mdx-print">${content}</div>`;
}
