import { expect, it } from 'vitest';
import { errorHint, errorKind, errorLabel, errorPlace } from './errors';

it.each([
  [{ line: 3, column: 7 }, 'line 3:col 7'],
  [{ line: 3 }, 'line 3'],
  [{ column: 7 }, 'col 7'],
  [{}, null],
])('places %j as %s', (at, text) => {
  expect(errorPlace(at)).toBe(text);
});

it('labels and hints every kind, and takes unknown kinds as internal', () => {
  expect(errorKind('nonsense')).toBe('internal');
  expect(errorLabel(errorKind('nonsense'))).toBe('MDX runtime error');
  expect(errorLabel('bare-import')).toBe('Bare import not allowed');
  expect(errorLabel('bad-spec')).toBe('MDX preview error');
  expect(errorHint('escapes-root')).toBe("Hint: the import must stay inside this file's folder.");
  expect(errorHint('bad-spec')).toBeNull();
});
