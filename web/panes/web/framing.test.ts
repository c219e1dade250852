import { expect, it } from 'vitest';
import { frameNotice, REFUSED_TEXT, UNREACHABLE_TEXT, type FrameWatch } from './framing';

const watch = (partial: Partial<FrameWatch>): FrameWatch => ({ loaded: false, timed: false, windowGone: false, elapsedMs: 0, sinceLoadMs: 0, ...partial });

it.each([
  ['still loading', watch({ elapsedMs: 9000 }), null],
  ['loaded and timed', watch({ loaded: true, timed: true, sinceLoadMs: 5000 }), null],
  ['timed before it loaded', watch({ timed: true }), null],
  ['loaded, timing may still come', watch({ loaded: true, sinceLoadMs: 200 }), null],
  ['loaded and never timed: refused by the site', watch({ loaded: true, sinceLoadMs: 1000 }), REFUSED_TEXT],
  ['no window yet, early', watch({ windowGone: true, elapsedMs: 1000 }), null],
  ['no window and no load: nothing answered', watch({ windowGone: true, elapsedMs: 4000 }), UNREACHABLE_TEXT],
])('%s', (_name, state, notice) => {
  expect(frameNotice(state)).toBe(notice);
});
