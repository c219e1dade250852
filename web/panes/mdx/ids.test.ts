import { describe, expect, it } from 'vitest';
import { MODULE_ORIGIN, resolveSyntheticModuleId, syntheticModuleId } from './ids';

describe('module ids', () => {
  it.each([
    ['/home/ann/docs/guide.mdx', `${MODULE_ORIGIN}/home/ann/docs/guide.mdx`],
    ['C:\\Users\\ann\\guide.mdx', `${MODULE_ORIGIN}/C%3A/Users/ann/guide.mdx`],
    ['//server/share/a b.mdx', `${MODULE_ORIGIN}/server/share/a%20b.mdx`],
    ['/docs/#1 ?draft.mdx', `${MODULE_ORIGIN}/docs/%231%20%3Fdraft.mdx`],
    ['', `${MODULE_ORIGIN}/document.mdx`],
  ])('names %j as %s', (path, id) => {
    expect(syntheticModuleId(path)).toBe(id);
  });

  const parent = syntheticModuleId('/home/ann/docs/guide.mdx');
  it.each([
    ['./Chart.jsx', `${MODULE_ORIGIN}/home/ann/docs/Chart.jsx`],
    ['./parts/my chart.tsx', `${MODULE_ORIGIN}/home/ann/docs/parts/my%20chart.tsx`],
    ['../shared/Footer.tsx', `${MODULE_ORIGIN}/home/ann/shared/Footer.tsx`],
    [`${MODULE_ORIGIN}/elsewhere/x.js`, `${MODULE_ORIGIN}/elsewhere/x.js`],
    ['https://example.com/x.js', 'https://example.com/x.js'],
  ])('resolves %s against the document', (spec, id) => {
    expect(resolveSyntheticModuleId(spec, parent)).toBe(id);
  });
});
