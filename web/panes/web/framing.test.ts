import { expect, it } from 'vitest';
import { frameNotice, REFUSED_TEXT, settled, UNREACHABLE_TEXT, type FrameWatch } from './framing';

const watch = (partial: Partial<FrameWatch>): FrameWatch => ({ loaded: false, timed: false, blank: false, elapsedMs: 0, sinceLoadMs: 0, ...partial });

it.each([
  ['still loading', watch({ elapsedMs: 9000 }), null],
  ['loaded and timed', watch({ loaded: true, timed: true, sinceLoadMs: 5000 }), null],
  ['timed before it loaded', watch({ timed: true }), null],
  ['loaded, timing may still come', watch({ loaded: true, sinceLoadMs: 200 }), null],
  ['loaded and never timed: refused by the site', watch({ loaded: true, sinceLoadMs: 1000 }), REFUSED_TEXT],
  ['still blank, early', watch({ blank: true, elapsedMs: 1000 }), null],
  ['still blank and no load: nothing answered yet', watch({ blank: true, elapsedMs: 8000 }), UNREACHABLE_TEXT],
])('%s', (_name, state, notice) => {
  expect(frameNotice(state)).toBe(notice);
});

it('keeps watching an address that has not answered, and stops once the page came or was refused', () => {
  expect(settled(watch({ blank: true, elapsedMs: 9000 }), UNREACHABLE_TEXT)).toBe(false);
  expect(settled(watch({ loaded: true, sinceLoadMs: 2000 }), REFUSED_TEXT)).toBe(true);
  expect(settled(watch({ timed: true }), null)).toBe(true);
});
