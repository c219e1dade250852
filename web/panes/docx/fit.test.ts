import { describe, expect, it } from 'vitest';
import type { Document } from '@eigenpal/docx-editor-core/types/document';
import { pageWidthPx, roomForComments, rowInset, rowWidth } from './fit';

const docWith = (finalWidth?: number, sectionWidths: number[] = []) =>
  ({
    package: {
      document: {
        content: [],
        finalSectionProperties: finalWidth === undefined ? undefined : { pageWidth: finalWidth },
        sections: sectionWidths.map((pageWidth) => ({ properties: { pageWidth }, content: [] })),
      },
    },
  }) as unknown as Document;

describe('the width of the row of pages', () => {
  it.each<[string, Document | null, number]>([
    ['no document yet: a Letter page', null, 816],
    ['Letter, 12240 twips', docWith(12240), 816],
    ['A4, 11906 twips', docWith(11906), 794],
    ['a landscape section is the widest', docWith(11906, [11906, 16838]), 1123],
  ])('%s', (_name, doc, px) => {
    expect(pageWidthPx(doc)).toBe(px);
  });

  it.each<[string, Parameters<typeof rowWidth>[0], number]>([
    ['the page at 100 %', { page: 816, zoom: 1, comments: false }, 816],
    ['zoomed to 200 %, the page is twice as wide', { page: 816, zoom: 2, comments: false }, 1632],
    ['the comment column beside it', { page: 816, zoom: 1, comments: true }, 1168],
    ['a page at 55 % takes whole pixels', { page: 816, zoom: 0.55, comments: false }, 449],
  ])('%s', (_name, layout, px) => {
    expect(rowWidth(layout)).toBe(px);
  });

  it('starts clear of the outline panel only while it is open', () => {
    expect([rowInset(false), rowInset(true)]).toEqual([0, 268]);
  });

  it.each<[number, number, boolean, boolean]>([
    [844, 1, false, false],
    [1215, 1, false, false],
    [1216, 1, false, true],
    [1000, 0.5, false, true],
    [1216, 1, true, false],
    [1484, 1, true, true],
  ])('a pane %i px wide at zoom %d, outline open %s, has room for the comments: %s', (available, zoom, outline, room) => {
    expect(roomForComments(available, { page: 816, zoom, outline })).toBe(room);
  });
});
