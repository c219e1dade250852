import { expect, it } from 'vitest';
import { frameWidth, viewportClass } from './viewport';

it.each([
  [1200, 'desktop'],
  [821, 'desktop'],
  [820, 'tablet'],
  [521, 'tablet'],
  [520, 'mobile'],
  [0, 'mobile'],
])('an area %i pixels wide is %s', (width, kind) => {
  expect(viewportClass(width)).toBe(kind);
});

it.each([
  ['auto', 1000, null],
  ['tablet', 1000, 768],
  ['tablet', 600, 600],
  ['mobile', 1000, 390],
  ['mobile', 300, 300],
] as const)('%s in %i pixels is %s wide', (choice, area, width) => {
  expect(frameWidth(choice, area)).toBe(width);
});
