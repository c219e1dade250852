import { describe, expect, it } from 'vitest';
import { fuzzyScore, PALETTE_LIMIT, rankByLabel } from './fuzzy';

describe('fuzzyScore', () => {
  it.each([
    ['Save', 'sa', 0],
    ['Save As…', 'sa', 0],
    ['Settings', 'sa', null],
    ['Save', 'sv', 1],
    ['Save', 'SV', 1],
    ['Save', '', 0],
    ['Save', 've', 4], // first match at 2, plus the two letters passed over
    ['Open file…', 'of', 4],
    ['Print', 'print!', null],
    ['New text document', 'ntd', 7],
  ])('%s against %j scores %s', (label, query, score) => {
    expect(fuzzyScore(label, query)).toBe(score);
  });
});

describe('rankByLabel', () => {
  const items = ['Settings', 'Save', 'Save As…', 'Keyboard shortcuts'].map((label) => ({ label }));

  it('drops rows that do not match and keeps the given order between equal scores', () => {
    expect(rankByLabel(items, 'sa').map((i) => i.label)).toEqual(['Save', 'Save As…']);
  });

  it('puts tighter matches first', () => {
    // "Keyboard shortcuts" matches "s" only at position 9.
    expect(rankByLabel(items, 's').map((i) => i.label)).toEqual(['Settings', 'Save', 'Save As…', 'Keyboard shortcuts']);
    expect(rankByLabel([{ label: 'xxsave' }, { label: 'save' }], 'save').map((i) => i.label)).toEqual(['save', 'xxsave']);
  });

  it('shows at most the limit, all rows for an empty query', () => {
    const many = Array.from({ length: 80 }, (_, i) => ({ label: `Row ${i}` }));
    const shown = rankByLabel(many, '');
    expect(shown).toHaveLength(PALETTE_LIMIT);
    expect(shown[0]!.label).toBe('Row 0');
  });
});
