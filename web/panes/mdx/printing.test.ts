import { expect, it } from 'vitest';
import { printableMarkup } from '../html/printing';
import { printMarkup } from './printing';

it('prints the rendered document in the light reading style, without the theme or anything that runs', () => {
  const frame =
    '<html><head><style data-tl-theme-style="">:root{--tl-bg:#000}</style></head><body><main id="root"><h1>Title</h1><img src="x" onerror="parent.x()"></main><script>alert(1)</script></body></html>';
  const printed = printableMarkup(printMarkup(frame));
  expect(printed).toContain('<h1>Title</h1>');
  expect(printed).toContain('.tl-mdx-print{--tl-bg:#f7f3ec');
  expect(printed).not.toMatch(/#000|onerror|alert|<script/);
});
