import { expect, it } from 'vitest';
import { placeAtPoint } from './placement';

it.each([
  ['fits at the pointer', [100, 100], [224, 320], [1000, 800], { left: 100, top: 100, width: 224, maxWidth: 984, maxHeight: 784 }],
  ['pushed back from the right and bottom edges', [950, 700], [224, 320], [1000, 800], { left: 768, top: 472, width: 224, maxWidth: 984, maxHeight: 784 }],
  ['kept off the top-left gutter', [-20, 2], [176, 260], [1000, 800], { left: 8, top: 8, width: 176, maxWidth: 984, maxHeight: 784 }],
  ['shrunk in a tiny window, with a smaller gutter', [5, 5], [224, 320], [10, 300], { left: 5, top: 5, width: 0, maxWidth: 0, maxHeight: 290 }],
  ['taller than the window: top at the gutter', [50, 50], [176, 900], [1000, 400], { left: 50, top: 8, width: 176, maxWidth: 984, maxHeight: 384 }],
])('%s', (_case, [x, y], [width, height], [vw, vh], expected) => {
  expect(placeAtPoint(x!, y!, { width: width!, height: height! }, { width: vw!, height: vh! })).toEqual(expected);
});
