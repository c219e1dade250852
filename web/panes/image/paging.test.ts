import { describe, expect, it } from 'vitest';
import { horizontalDelta, IDLE_PAGER, pageWheel, siblingAt, type PagingContext, type Pager } from './paging';

const open: PagingContext = { pannable: false, viewTool: true, siblings: 3 };

/** Feeds wheel deltas at the given clock times; answers the steps taken and whether each was taken. */
function feed(events: readonly [number, number][], context = open) {
  let pager: Pager = IDLE_PAGER;
  return events.map(([delta, at]) => {
    const answer = pageWheel(pager, delta, at, context);
    pager = answer.pager;
    return [answer.step, answer.taken] as const;
  });
}

describe('wheel paging', () => {
  it('three deltas of 25 step once; a fourth within 320 ms does nothing', () => {
    expect(feed([[25, 0], [25, 10], [25, 20], [25, 100]])).toEqual([[0, true], [0, true], [1, true], [0, true]]);
  });

  it.each([
    ['back, by negative deltas', [[-40, 0], [-40, 10]], [[0, true], [-1, true]]],
    ['again after the pause', [[70, 0], [70, 319], [70, 320]], [[1, true], [0, true], [1, true]]],
    ['deltas the other way cancel out', [[40, 0], [-30, 10], [40, 20]], [[0, true], [0, true], [0, true]]],
    ['the sum starts afresh after a step', [[60, 0], [30, 400], [30, 410]], [[1, true], [0, true], [1, true]]],
  ] as const)('steps %s', (_name, events, expected) => {
    expect(feed(events as unknown as [number, number][])).toEqual(expected);
  });

  it.each([
    ['a zero delta', 0, open],
    ['a picture larger than the frame', 80, { ...open, pannable: true }],
    ['another tool', 80, { ...open, viewTool: false }],
    ['a single picture', 80, { ...open, siblings: 1 }],
  ] as const)('leaves %s to zooming', (_name, delta, context) => {
    expect(feed([[delta, 0]], context)).toEqual([[0, false]]);
  });
});

describe('sideways scrolling', () => {
  it.each([
    ['a sideways delta', { deltaX: 30, deltaY: 5, shiftKey: false }, 30],
    ['a mostly vertical one', { deltaX: 5, deltaY: 30, shiftKey: false }, 0],
    ['vertical with Shift', { deltaX: 0, deltaY: -30, shiftKey: true }, -30],
    ['vertical alone', { deltaX: 0, deltaY: 30, shiftKey: false }, 0],
  ] as const)('%s gives %s', (_name, event, delta) => {
    expect(horizontalDelta(event)).toBe(delta);
  });
});

describe('siblings', () => {
  const list = ['/p/a.png', '/p/b.png', '/p/c.png'];
  it.each([
    [1, -1, '/p/a.png'],
    [1, 1, '/p/c.png'],
    [0, -1, null],
    [2, 1, null],
    [-1, 1, null],
  ] as const)('from index %s, %s goes to %s', (index, direction, target) => {
    expect(siblingAt(list, index, direction)).toBe(target);
  });
});
