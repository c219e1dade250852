import { describe, expect, it } from 'vitest';
import { decideFallback, FALLBACK_CHECKS } from './fallback';

describe('the blank-page fallback', () => {
  it.each([
    ['Chinese text shows even when its pages render', '  季度报告\n本季度  ', [false, false], 1, { decided: true, text: '季度报告\n本季度' }],
    ['a compatibility ideograph counts as CJK', 'A \uF900 B', [false], 1, { decided: true, text: 'A \uF900 B' }],
    ['Latin text on rendered pages shows nothing', 'Quarterly report', [false, true], 1, { decided: true, text: null }],
    ['text whose every page is blank shows', 'Quarterly report', [true, true], 2, { decided: true, text: 'Quarterly report' }],
    ['no pages yet: wait', 'Quarterly report', [], 3, { decided: false, text: null }],
    ['no pages at the last look: decide, nothing to show for Latin text', 'Quarterly report', [], FALLBACK_CHECKS, { decided: true, text: null }],
    ['no pages at the last look: Chinese text shows', '报告', [], FALLBACK_CHECKS, { decided: true, text: '报告' }],
    ['an empty document on blank pages shows nothing', ' \n ', [true], 1, { decided: true, text: null }],
    ['kana and hangul alone are not in the ranges', 'かな 한글', [false], 1, { decided: true, text: null }],
  ] as const)('%s', (_name, text, blank, check, expected) => {
    expect(decideFallback(text, blank, check)).toEqual(expected);
  });
});
