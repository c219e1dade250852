import { describe, expect, it } from 'vitest';
import { DEFAULT_VIEW, initialViewOf, normalizeRotation, viewMetaOf } from './viewState';

describe('the view a document starts from', () => {
  it.each([
    ['nothing stored: page 1, fit to width', undefined, DEFAULT_VIEW],
    ['a stored fit ignores the stored scale', { page: 4, scale: 3, fit: 'page', rotation: 90 }, { page: 4, scale: 1, fit: 'page', rotation: 90 }],
    ['a stored scale without a fit opens at that scale', { page: 2, scale: 2, fit: null, rotation: 0 }, { page: 2, scale: 2, fit: null, rotation: 0 }],
    ['a scale beyond the bounds is brought in', { scale: 40 }, { page: 1, scale: 5, fit: null, rotation: 0 }],
    ['a rotation is normalised', { rotation: -90, fit: 'width' }, { page: 1, scale: 1, fit: 'width', rotation: 270 }],
    ['damaged values are ignored', { page: 'x', scale: -1, fit: 'wide', rotation: 'up' }, DEFAULT_VIEW],
    ['a fractional page is taken down', { page: 3.7 }, { ...DEFAULT_VIEW, page: 3 }],
  ])('%s', (_name, meta, expected) => {
    expect(initialViewOf(meta as Record<string, unknown> | undefined)).toEqual(expected);
  });

  it.each([
    [0, 0],
    [90, 90],
    [450, 90],
    [-90, 270],
    [-360, 0],
    [720, 0],
    [Number.NaN, 0],
  ])('rotation %s is %s', (degrees, expected) => {
    expect(normalizeRotation(degrees)).toBe(expected);
  });

  it('reports what it restores', () => {
    const state = { page: 3, scale: 1.5, fit: null, rotation: 180 } as const;
    expect(initialViewOf(viewMetaOf(state))).toEqual(state);
  });
});
