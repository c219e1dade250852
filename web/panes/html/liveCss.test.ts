import { expect, it } from 'vitest';
import { styleTexts, withoutStyles } from './liveCss';

const page = (color: string, body = '<p>x</p>') => `<html><head><style media="screen">h1{color:${color}}</style></head><body>${body}<STYLE>p{margin:0}</STYLE></body></html>`;

it.each([
  [page('red'), page('blue'), true],
  [page('red'), page('red'), false],
  [page('red'), page('blue', '<p>y</p>'), false],
  [page('red'), page('red').replace('media="screen"', 'media="print"'), false],
])('%#: only styles changed: %s', (before, after, expected) => {
  expect(before !== after && withoutStyles(before) === withoutStyles(after)).toBe(expected);
});

it('empties and gathers style texts', () => {
  expect(withoutStyles(page('red'))).toBe('<html><head><style media="screen"></style></head><body><p>x</p><STYLE></STYLE></body></html>');
  expect(styleTexts(page('red'))).toBe('h1{color:red}\np{margin:0}');
});
