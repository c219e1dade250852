import { expect, it } from 'vitest';
import { PANEL_KEY, readPanel, togglePanel, writePanel } from './panel';

it.each([
  ['thumbs', 'thumbs'],
  ['outline', 'outline'],
  ['sidebar', null],
  [null, null],
])('a stored panel %s is %s', (stored, expected) => {
  if (stored === null) localStorage.removeItem(PANEL_KEY);
  else localStorage.setItem(PANEL_KEY, stored);
  expect(readPanel()).toBe(expected);
});

it('stores the choice and removes the key for none; the open panel’s button closes it', () => {
  writePanel('outline');
  expect(localStorage.getItem(PANEL_KEY)).toBe('outline');
  writePanel(null);
  expect(localStorage.getItem(PANEL_KEY)).toBeNull();
  expect([togglePanel(null, 'thumbs'), togglePanel('thumbs', 'thumbs'), togglePanel('thumbs', 'outline')]).toEqual(['thumbs', null, 'outline']);
});
