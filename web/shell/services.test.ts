import { describe, expect, it } from 'vitest';
import { base64ToBytes, imageMime, placePopup } from './services';

describe('placePopup', () => {
  const viewport = { width: 800, height: 600 };
  const size = { width: 200, height: 150 };
  it.each([
    ['below, left-aligned', { left: 100, top: 100, right: 180, bottom: 120 }, {}, { left: 100, top: 124, above: false }],
    ['right-aligned to the anchor', { left: 100, top: 100, right: 380, bottom: 120 }, { align: 'end' as const }, { left: 180, top: 124, above: false }],
    ['flipped above near the bottom', { left: 100, top: 520, right: 180, bottom: 540 }, {}, { left: 100, top: 366, above: true }],
    ['kept inside the right edge', { left: 700, top: 100, right: 780, bottom: 120 }, {}, { left: 592, top: 124, above: false }],
    ['kept inside the left edge', { left: -50, top: 100, right: 10, bottom: 120 }, {}, { left: 8, top: 124, above: false }],
  ])('%s', (_name, anchor, options, expected) => {
    expect(placePopup(anchor, size, viewport, options)).toEqual(expected);
  });

  it('stays below, moved up to fit, when neither side has room but below has more', () => {
    const tall = { width: 200, height: 580 };
    expect(placePopup({ left: 10, top: 200, right: 50, bottom: 220 }, tall, viewport)).toEqual({ left: 10, top: 12, above: false });
  });
});

it('decodes Base64 into bytes, and names image types', () => {
  expect([...base64ToBytes('AAH/gA==')]).toEqual([0, 1, 255, 128]);
  expect(base64ToBytes('')).toHaveLength(0);
  expect(imageMime('jpeg')).toBe('image/jpeg');
});
