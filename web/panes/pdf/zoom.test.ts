import { describe, expect, it } from 'vitest';
import { fitScale, scaleFromField, WHEEL_STEP, ZOOM_STEP, zoomBy, zoomPercent } from './zoom';

describe('zoom steps', () => {
  it.each([
    ['a button step in', 1, ZOOM_STEP, 1.15],
    ['a button step out', 1, -ZOOM_STEP, 0.85],
    ['steps that add up in floating point stay on two decimals', 1.15, ZOOM_STEP, 1.3],
    ['a wheel notch', 0.7, WHEEL_STEP, 0.8],
    ['in from 4.9 stops at the maximum, not 5.05', 4.9, ZOOM_STEP, 5],
    ['out from 0.3 stops at the minimum', 0.3, -ZOOM_STEP, 0.25],
    ['in at the maximum stays there', 5, ZOOM_STEP, 5],
  ])('%s', (_name, scale, delta, expected) => {
    expect(zoomBy(scale, delta)).toBe(expected);
  });

  it('shows the scale as a whole percentage', () => {
    expect(zoomPercent(1.155)).toBe('116');
    expect(zoomPercent(0.25)).toBe('25');
  });
});

describe('the zoom field', () => {
  it.each([
    ['150', 1.5],
    [' 80 ', 0.8],
    ['1000', 5],
    ['10', 0.25],
    ['125.9', 1.25],
    ['abc', null],
    ['', null],
  ])('"%s" gives %s', (text, expected) => {
    expect(scaleFromField(text)).toBe(expected);
  });
});

describe('fitting', () => {
  const view = { width: 848, height: 648 };
  const portrait = { w: 400, h: 600 };
  it.each([
    ['width', portrait, 0, 2],
    ['page: the height limits a tall page', portrait, 0, 1],
    ['width turned a quarter: the height is the width', portrait, 90, 800 / 600],
    ['page turned a quarter: the width limits it now', portrait, 270, 800 / 600],
    ['width of a tiny page stops at the maximum', { w: 10, h: 10 }, 0, 5],
  ] as const)('%s', (name, base, rotation, expected) => {
    const mode = name.startsWith('page') ? 'page' : 'width';
    expect(fitScale(mode, base, rotation, view)).toBeCloseTo(expected, 6);
  });

  it('waits for the page size', () => {
    expect(fitScale('width', null, 0, view)).toBeNull();
  });
});
