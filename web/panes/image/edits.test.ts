import { describe, expect, it } from 'vitest';
import {
  adjustmentFilter,
  commit,
  EMPTY_HISTORY,
  INITIAL_ADJUSTMENTS,
  INITIAL_EDITS,
  isEdited,
  newTextLayer,
  redo,
  resetEdits,
  rotate,
  sameEdits,
  undo,
  updateLayer,
  type Edits,
  type TextLayer,
} from './edits';

const layer = (change: Partial<TextLayer> = {}): TextLayer => ({
  id: 'text-1',
  text: 'Hello',
  fontFamily: 'inter',
  x: 0.5,
  y: 0.5,
  width: 240,
  size: 56,
  color: '#ffffff',
  bold: true,
  angle: 0,
  ...change,
});
const edits = (change: Partial<Edits>): Edits => ({ ...INITIAL_EDITS, ...change });

describe('edited', () => {
  it.each([
    ['nothing done', INITIAL_EDITS, false],
    ['a crop', edits({ crop: { x: 0, y: 0, width: 10, height: 10 } }), true],
    ['a quarter turn', edits({ rotation: 90 }), true],
    ['a flip', edits({ flipY: true }), true],
    ['a slider moved', edits({ adjustments: { ...INITIAL_ADJUSTMENTS, sepia: 1 } }), true],
    ['a text layer', edits({ text: [layer()] }), true],
    ['a blank text layer', edits({ text: [layer({ text: '  ' })] }), false],
    ['only an export size', edits({ resize: { mode: 'percent', value: 50 } }), false],
  ] as const)('%s: %s', (_name, record, expected) => {
    expect(isEdited(record)).toBe(expected);
  });
});

describe('comparing records', () => {
  // Each change alone must count as a change, or an edit would be lost from undo.
  it.each([
    ['crop width', edits({ crop: { x: 0, y: 0, width: 10, height: 10 } }), edits({ crop: { x: 0, y: 0, width: 11, height: 10 } })],
    ['crop against none', edits({ crop: { x: 0, y: 0, width: 10, height: 10 } }), INITIAL_EDITS],
    ['rotation', edits({ rotation: 90 }), edits({ rotation: 270 })],
    ['flip', edits({ flipX: true }), INITIAL_EDITS],
    ['blur', edits({ adjustments: { ...INITIAL_ADJUSTMENTS, blur: 0.25 } }), INITIAL_EDITS],
    ['export size value', edits({ resize: { mode: 'width', value: 1200 } }), edits({ resize: { mode: 'width', value: 1201 } })],
    ['export size mode', edits({ resize: { mode: 'width', value: 1200 } }), edits({ resize: { mode: 'height', value: 1200 } })],
    ['a layer field', edits({ text: [layer()] }), edits({ text: [layer({ angle: 1 })] })],
    ['layer order', edits({ text: [layer(), layer({ id: 'text-2' })] }), edits({ text: [layer({ id: 'text-2' }), layer()] })],
    ['a layer more', edits({ text: [layer()] }), INITIAL_EDITS],
  ] as const)('%s differs', (_name, a, b) => {
    expect(sameEdits(a, b)).toBe(false);
  });

  it('equal values in new objects are the same record', () => {
    expect(sameEdits(edits({ text: [layer()], crop: { x: 1, y: 2, width: 3, height: 4 } }), edits({ text: [layer()], crop: { x: 1, y: 2, width: 3, height: 4 } }))).toBe(true);
  });
});

describe('history', () => {
  const turned = edits({ rotation: 90 });
  const flipped = edits({ rotation: 90, flipX: true });

  it('a step that changes nothing is no step', () => {
    const once = commit(EMPTY_HISTORY, turned);
    expect(commit(once, edits({ rotation: 90 }))).toBe(once);
  });

  it('undo and redo walk the steps, and a new step drops what was undone', () => {
    const two = commit(commit(EMPTY_HISTORY, turned), flipped);
    const back = undo(two);
    expect(back.current).toBe(turned);
    expect(redo(back).current).toBe(flipped);
    const branched = commit(back, edits({ rotation: 180 }));
    expect(branched.redo).toEqual([]);
    expect(undo(undo(branched)).current).toBe(INITIAL_EDITS);
    expect(undo(EMPTY_HISTORY)).toBe(EMPTY_HISTORY);
    expect(redo(EMPTY_HISTORY)).toBe(EMPTY_HISTORY);
  });

  it.each([
    ['an edited record can be undone to', turned, [INITIAL_EDITS, turned]],
    ['an export size alone is dropped without a step', edits({ resize: { mode: 'percent', value: 50 } }), [INITIAL_EDITS]],
  ] as const)('reset: %s', (_name, record, undoStack) => {
    const before = commit(EMPTY_HISTORY, record);
    const after = resetEdits(before);
    expect(after.current).toEqual(INITIAL_EDITS);
    expect(after.undo).toEqual(undoStack);
  });

  it('reset clears what could be redone', () => {
    const undone = undo(commit(commit(EMPTY_HISTORY, turned), flipped));
    expect(resetEdits(undone).redo).toEqual([]);
  });
});

describe('rotation and filter', () => {
  it.each([
    [0, -90, 270],
    [270, 90, 0],
    [90, 90, 180],
    [180, -90, 90],
  ] as const)('%s turned by %s is %s', (from, delta, to) => {
    expect(rotate(from, delta)).toBe(to);
  });

  it('adds blur only when there is some', () => {
    expect(adjustmentFilter(INITIAL_ADJUSTMENTS)).toBe('brightness(100%) contrast(100%) saturate(100%) hue-rotate(0deg) grayscale(0%) sepia(0%)');
    expect(adjustmentFilter({ ...INITIAL_ADJUSTMENTS, brightness: 130, hue: -40, blur: 1.5 })).toBe(
      'brightness(130%) contrast(100%) saturate(100%) hue-rotate(-40deg) grayscale(0%) sepia(0%) blur(1.5px)',
    );
  });
});

describe('new text layers', () => {
  const image = { width: 4000, height: 3000 };

  it.each([
    ['centred on the picture, 42 % of the stage wide', INITIAL_EDITS, { width: 600, height: 400 }, { x: 0.5, y: 0.5, width: 252 }],
    ['no narrower than 160', INITIAL_EDITS, { width: 100, height: 100 }, { x: 0.5, y: 0.5, width: 160 }],
    ['no wider than 360', INITIAL_EDITS, image, { x: 0.5, y: 0.5, width: 360 }],
    ['240 before the size is known', INITIAL_EDITS, null, { x: 0.5, y: 0.5, width: 240 }],
    ['centred on the crop', edits({ crop: { x: 0, y: 0, width: 2000, height: 1500 } }), { width: 2000, height: 1500 }, { x: 0.25, y: 0.25, width: 360 }],
    ['each further one a little lower and to the right', edits({ text: [layer(), layer()] }), image, { x: 0.57, y: 0.57, width: 360 }],
    ['never past 0.85', edits({ crop: { x: 3000, y: 2500, width: 1000, height: 500 }, text: Array(9).fill(layer()) }), image, { x: 0.85, y: 0.85, width: 360 }],
  ] as const)('%s', (_name, record, stage, expected) => {
    const made = newTextLayer(record, image, stage, 'text-x-1');
    expect(made).toMatchObject({ text: 'Text', fontFamily: 'inter', size: 56, color: '#ffffff', bold: true, angle: 0, width: expected.width });
    expect(made.x).toBeCloseTo(expected.x, 10);
    expect(made.y).toBeCloseTo(expected.y, 10);
  });

  it('updates only the layer it names', () => {
    const record = edits({ text: [layer(), layer({ id: 'text-2' })] });
    const next = updateLayer(record, 'text-2', { color: '#ff0000' });
    expect(next.text.map((l) => l.color)).toEqual(['#ffffff', '#ff0000']);
    expect(next.text[0]).toBe(record.text[0]);
  });
});
