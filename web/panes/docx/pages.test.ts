import { describe, expect, it } from 'vitest';
import { isBlankPage, pagesContainer, printMarkup } from './pages';

/** A laid-out page as the library paints it: header, content and footer areas. */
function page({ content = '', header = '', footer = '', extra = '' }: { content?: string; header?: string; footer?: string; extra?: string }): string {
  return `<div class="layout-page" style="box-shadow: 0 1px 3px #000; margin: 24px auto;"><div class="layout-page-header">${header}</div><div class="layout-page-content">${content}${extra}</div><div class="layout-page-footer">${footer}</div></div>`;
}

function host(pages: string[], wrapper = 'paged-editor__pages'): HTMLElement {
  const root = document.createElement('div');
  root.innerHTML = `<div class="toolbar">Bold Italic</div><div class="${wrapper}">${pages.join('')}</div>`;
  return root;
}

function printedPages(root: HTMLElement): HTMLElement[] {
  const out = document.createElement('div');
  out.innerHTML = printMarkup(root) ?? '';
  return [...out.querySelectorAll<HTMLElement>('.layout-page')];
}

describe('blank pages', () => {
  it.each([
    ['nothing at all', page({}), true],
    ['white space only', page({ content: ' \n ' }), true],
    ['text in the body', page({ content: 'Text' }), false],
    ['only a footer', page({ footer: 'Page 2' }), false],
    ['only a picture', page({ extra: '<img alt="">' }), false],
    ['only an empty table', page({ extra: '<table><tr><td></td></tr></table>' }), false],
    ['only a rule', page({ extra: '<hr>' }), false],
    ['only a drawing', page({ extra: '<svg></svg>' }), false],
  ])('%s: %s', (_name, markup, blank) => {
    const root = document.createElement('div');
    root.innerHTML = markup;
    expect(isBlankPage(root.firstElementChild!)).toBe(blank);
  });
});

describe('printing the laid-out pages', () => {
  it('drops the two empty pages at the end and keeps the others in order', () => {
    const printed = printedPages(host([page({ content: 'One' }), page({}), page({ content: 'Three' }), page({}), page({ content: ' ' })]));
    expect(printed.map((p) => p.textContent)).toEqual(['One', '', 'Three']);
  });

  it('keeps one page of a document that is all blank', () => {
    expect(printedPages(host([page({}), page({})]))).toHaveLength(1);
  });

  it('puts a page break after every page but the last, and no shadows or margins', () => {
    const printed = printedPages(host([page({ content: 'A' }), page({ content: 'B' })]));
    expect(printed.map((p) => p.style.breakAfter || p.style.getPropertyValue('page-break-after'))).toEqual(['page', 'auto']);
    for (const p of printed) {
      expect(p.style.boxShadow).toBe('none');
      expect(p.style.margin).toBe('0px');
    }
  });

  it('prints the pages only, never what is around them', () => {
    expect(printMarkup(host([page({ content: 'Body' })]))).not.toContain('Bold Italic');
  });

  it.each([
    ['the pages container', 'paged-editor__pages', 'paged-editor__pages'],
    ['another paged-editor element', 'paged-editor__viewport', 'paged-editor__viewport'],
    ['the parent of the first page', 'plain-holder', 'plain-holder'],
  ])('finds %s', (_name, wrapper, expected) => {
    expect(pagesContainer(host([page({ content: 'x' })], wrapper)).className).toBe(expected);
  });

  it('answers null when nothing is laid out', () => {
    expect(printMarkup(host([]))).toBeNull();
  });
});
