import { describe, expect, it } from 'vitest';
import { INITIAL_ADJUSTMENTS, type Adjustments } from './edits';
import { adjusts, applyAdjustments, boxWidths, type Pixels } from './filter';

function pixels(width: number, height: number, colour: (x: number, y: number) => [number, number, number, number]): Pixels {
  const data = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; y += 1) for (let x = 0; x < width; x += 1) data.set(colour(x, y), (y * width + x) * 4);
  return { data, width, height };
}

const at = (p: Pixels, x: number, y = 0) => [...p.data.subarray((y * p.width + x) * 4, (y * p.width + x) * 4 + 4)];
const adjust = (change: Partial<Adjustments>): Adjustments => ({ ...INITIAL_ADJUSTMENTS, ...change });

describe('colour adjustments', () => {
  // Values as the CSS filter functions give them in sRGB.
  it.each<[string, Partial<Adjustments>, [number, number, number], [number, number, number]]>([
    ['brightness 150 %', { brightness: 150 }, [100, 50, 200], [150, 75, 255]],
    ['contrast 0 % is mid grey', { contrast: 0 }, [10, 200, 90], [128, 128, 128]],
    ['contrast 150 %', { contrast: 150 }, [160, 100, 128], [176, 86, 128]],
    ['saturation 0 % is the luminance', { saturation: 0 }, [255, 0, 0], [54, 54, 54]],
    ['grayscale 100 %', { grayscale: 100 }, [255, 0, 0], [54, 54, 54]],
    ['sepia 100 % of white', { sepia: 100 }, [255, 255, 255], [255, 255, 239]],
    ['hue turned half a circle', { hue: 180 }, [255, 0, 0], [0, 109, 109]],
    ['each step is clamped before the next: brightness 200 %, then contrast 50 %', { brightness: 200, contrast: 50 }, [200, 200, 200], [191, 191, 191]],
  ])('%s', (_name, change, before, after) => {
    const p = pixels(1, 1, () => [...before, 200]);
    applyAdjustments(p, adjust(change));
    expect(at(p, 0)).toEqual([...after, 200]);
  });

  it('leaves pixels alone at the initial values', () => {
    expect(adjusts(INITIAL_ADJUSTMENTS)).toBe(false);
    expect(adjusts(adjust({ blur: 0.25 }))).toBe(true);
  });
});

describe('blur', () => {
  it('keeps an even picture even, to its edges', () => {
    const p = pixels(9, 7, () => [40, 80, 120, 255]);
    applyAdjustments(p, adjust({ blur: 3 }));
    for (const [x, y] of [[0, 0], [4, 3], [8, 6]] as const) expect(at(p, x, y)).toEqual([40, 80, 120, 255]);
  });

  it('softens an edge evenly on both sides', () => {
    const p = pixels(40, 1, (x) => (x < 20 ? [0, 0, 0, 255] : [255, 255, 255, 255]));
    applyAdjustments(p, adjust({ blur: 2 }));
    const left = at(p, 19)[0]!;
    const right = at(p, 20)[0]!;
    expect(left).toBeGreaterThan(60);
    expect(right).toBeLessThan(195);
    expect(left + right).toBeGreaterThanOrEqual(254);
    expect(left + right).toBeLessThanOrEqual(256);
    expect(at(p, 0)[0]).toBe(0);
    expect(at(p, 39)[0]).toBe(255);
  });

  it('lends no colour from transparent pixels', () => {
    const p = pixels(20, 1, (x) => (x < 10 ? [0, 0, 255, 255] : [255, 0, 0, 0]));
    applyAdjustments(p, adjust({ blur: 2 }));
    const [r, g, b, a] = at(p, 10);
    expect([r, g, b]).toEqual([0, 0, 255]);
    expect(a).toBeGreaterThan(0);
    expect(a).toBeLessThan(255);
  });

  it('grows with the export scale, so that it looks as wide as on screen', () => {
    const edge = (scale: number) => {
      const p = pixels(60, 1, (x) => (x < 30 ? [0, 0, 0, 255] : [255, 255, 255, 255]));
      applyAdjustments(p, adjust({ blur: 2 }), scale);
      return at(p, 25)[0]!;
    };
    expect(edge(1)).toBe(0);
    expect(edge(3)).toBeGreaterThan(0);
  });

  it.each([
    [0.25, [1, 1, 1]],
    [2, [3, 3, 5]],
    [8, [15, 15, 17]],
  ])('a deviation of %s takes boxes %j', (sigma, widths) => {
    expect(boxWidths(sigma)).toEqual(widths);
  });
});
