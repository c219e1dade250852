import { expect, it } from 'vitest';
import { isTyping, zoomKeyOf } from './keys';

it.each([
  [{ key: '=', ctrlKey: true }, 'in'],
  [{ key: '+', ctrlKey: true }, 'in'],
  [{ key: '+', metaKey: true }, 'in'],
  [{ key: '-', ctrlKey: true }, 'out'],
  [{ key: '0', metaKey: true }, 'fit-width'],
  [{ key: '=' }, null],
  [{ key: '=', ctrlKey: true, altKey: true }, null],
  [{ key: 'p', ctrlKey: true }, null],
])('%o is %s', (event, expected) => {
  expect(zoomKeyOf({ ctrlKey: false, metaKey: false, altKey: false, ...event })).toBe(expected);
});

it('knows when keys go to text entry', () => {
  const input = document.createElement('input');
  const editable = document.createElement('div');
  editable.setAttribute('contenteditable', '');
  document.body.append(input, editable);
  expect([isTyping(input), isTyping(document.createElement('div')), isTyping(null)]).toEqual([true, false, false]);
  expect(isTyping(editable)).toBe(true);
});
