import { describe, expect, it } from 'vitest';
import { FONT_SIZES, fromHalfPoints, sizeLabel, toHalfPoints } from './units';

describe('font sizes in half-points', () => {
  it.each([
    [11, 22],
    [8, 16],
    [72, 144],
    [10.5, 21],
  ])('%s pt is sent as %s half-points', (points, halfPoints) => {
    expect(toHalfPoints(points)).toBe(halfPoints);
  });

  it.each([
    [22, '11'],
    [21, '11'],
    [23, '12'],
    [24, '12'],
    [undefined, 'Size'],
    [0, 'Size'],
  ])('a selection of %s half-points shows %s', (halfPoints, label) => {
    expect(sizeLabel(halfPoints)).toBe(label);
  });

  it('every listed size comes back as itself', () => {
    for (const points of FONT_SIZES) expect(fromHalfPoints(toHalfPoints(points))).toBe(points);
  });
});
