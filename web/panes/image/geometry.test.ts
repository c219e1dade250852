import { describe, expect, it } from 'vitest';
import {
  actualView,
  clampView,
  fitView,
  fitZoom,
  isPannable,
  relayout,
  zoomAbout,
  zoomChoices,
  type Layout,
  type Rotation,
  type View,
} from './geometry';

const layout = (stage: [number, number], frame: [number, number], rotation: Rotation = 0): Layout => ({
  stage: { width: stage[0], height: stage[1] },
  frame: { width: frame[0], height: frame[1] },
  rotation,
});
const view = (zoom: number, offsetX = 0, offsetY = 0, mode: View['mode'] = 'free'): View => ({ zoom, offsetX, offsetY, mode });

describe('fit zoom', () => {
  it.each([
    ['a large picture shrinks to the frame', [4000, 3000], [1000, 750], 0, 0.25],
    ['a small picture is never enlarged', [200, 100], [1000, 750], 0, 1],
    ['the tighter side decides', [4000, 1000], [1000, 750], 0, 0.25],
    ['a quarter turn fits the turned size', [4000, 2000], [1000, 1000], 90, 0.25],
    ['a half turn keeps the size', [4000, 2000], [1000, 1000], 180, 0.25],
    ['a tiny frame stops at the smallest zoom', [10000, 10000], [100, 100], 0, 0.1],
    ['no frame yet', [4000, 3000], [0, 0], 0, 1],
    ['no picture yet', [0, 0], [1000, 750], 0, 1],
  ] as const)('%s', (_name, stage, frame, rotation, zoom) => {
    expect(fitZoom(layout(stage as [number, number], frame as [number, number], rotation))).toBeCloseTo(zoom, 10);
  });

  it('fits a rotated picture by its turned size, and its own size again once the turn is undone', () => {
    const turned = relayout(fitView(layout([4000, 2000], [1000, 750])), layout([4000, 2000], [1000, 750], 90));
    expect(turned).toEqual({ zoom: 750 / 4000, offsetX: 0, offsetY: 0, mode: 'fit' });
    expect(relayout(turned, layout([4000, 2000], [1000, 750], 0)).zoom).toBe(0.25);
  });

  it('keeps a zoom the user chose and only pulls the picture back within reach', () => {
    const chosen = view(1, 900, -900);
    expect(relayout(chosen, layout([4000, 3000], [1000, 750]))).toEqual(view(1, 900, -900));
    expect(relayout(chosen, layout([1200, 1000], [1000, 750]))).toEqual(view(1, 100, -125));
  });
});

describe('offsets', () => {
  it.each([
    ['a picture smaller than the frame stays centred', layout([200, 100], [1000, 750]), view(1, 50, -50), 0, 0],
    ['a larger one moves at most half its overflow', layout([4000, 3000], [1000, 750]), view(1, 5000, -5000), 1500, -1125],
    ['within reach it stays put', layout([4000, 3000], [1000, 750]), view(1, 10, -20), 10, -20],
    ['the limits follow the turned size', layout([3000, 4000], [1000, 750], 270), view(1, 5000, 5000), 1500, 1125],
  ] as const)('%s', (_name, at, before, x, y) => {
    const after = clampView(before, at);
    expect([after.offsetX, after.offsetY]).toEqual([x, y]);
  });

  it('never leaves a negative zero', () => {
    const after = clampView(view(1, -0.0, -0.0), layout([200, 100], [1000, 750]));
    expect(Object.is(after.offsetX, 0) && Object.is(after.offsetY, 0)).toBe(true);
  });
});

describe('zooming', () => {
  const big = layout([4000, 3000], [1000, 750]);

  it('keeps the point under the pointer in place', () => {
    const start = view(0.5);
    const point = { x: 800, y: 200 };
    const after = zoomAbout(start, 1, point, big);
    // The picture point under the pointer, before and after: (p − c − offset) ÷ zoom.
    const under = (v: View) => [(point.x - 500 - v.offsetX) / v.zoom, (point.y - 375 - v.offsetY) / v.zoom];
    expect(under(after)[0]).toBeCloseTo(under(start)[0]!, 10);
    expect(under(after)[1]).toBeCloseTo(under(start)[1]!, 10);
    expect(after.mode).toBe('free');
  });

  it.each([
    ['above the largest zoom', 20, 8],
    ['below the smallest zoom', 0.01, 0.1],
    ['not a number', Number.NaN, 1],
  ])('a request %s gives %s', (_name, requested, zoom) => {
    expect(zoomAbout(view(0.5), requested, { x: 500, y: 375 }, big).zoom).toBe(zoom);
  });

  it('actual size shows pixels one to one from the centre', () => {
    expect(actualView(big)).toEqual({ zoom: 1, offsetX: 0, offsetY: 0, mode: 'actual' });
  });

  it('lists the presets with the current zoom among them', () => {
    expect(zoomChoices(0.5)).toEqual([25, 50, 75, 100, 125, 150, 200, 400]);
    expect(zoomChoices(0.333)).toEqual([25, 33, 50, 75, 100, 125, 150, 200, 400]);
  });
});

describe('pannable', () => {
  it.each([
    ['fitted', layout([4000, 3000], [1000, 750]), view(0.25), false],
    ['one pixel over is not enough', layout([1001, 750], [1000, 750]), view(1), false],
    ['two pixels over is', layout([1002, 750], [1000, 750]), view(1), true],
    ['a turned picture overflows by its turned width', layout([700, 1100], [1000, 750], 90), view(1), true],
  ] as const)('%s: %s', (_name, at, v, expected) => {
    expect(isPannable(v, at)).toBe(expected);
  });
});
