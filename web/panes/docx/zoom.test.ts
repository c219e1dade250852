import { describe, expect, it } from 'vitest';
import { wheelZoomDirection, zoomLabel, zoomStep } from './zoom';

describe('zoom steps', () => {
  it.each([
    ['in from 100 %', 1, 1, 1.1],
    ['out from 100 %', 1, -1, 0.9],
    ['sums that drift in floating point stay on two decimals', 0.7, 1, 0.8],
    ['out from 0.55 stops at 0.5', 0.55, -1, 0.5],
    ['out at 0.5 stays there', 0.5, -1, 0.5],
    ['in from 1.95 stops at 2', 1.95, 1, 2],
    ['in at 2 stays there', 2, 1, 2],
  ] as const)('%s', (_name, zoom, direction, expected) => {
    expect(zoomStep(zoom, direction)).toBe(expected);
  });

  it('labels the zoom as a whole percentage', () => {
    expect(zoomLabel(1.1)).toBe('110%');
    expect(zoomLabel(0.5)).toBe('50%');
  });

  it.each([
    [{ ctrlKey: true, metaKey: false, deltaY: -120 }, 1],
    [{ ctrlKey: false, metaKey: true, deltaY: 40 }, -1],
    [{ ctrlKey: false, metaKey: false, deltaY: -120 }, null],
    [{ ctrlKey: true, metaKey: false, deltaY: 0 }, null],
  ])('the wheel %o zooms %s', (event, expected) => {
    expect(wheelZoomDirection(event)).toBe(expected);
  });
});
