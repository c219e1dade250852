// Two headed lists side by side: pros and cons, or any two alternatives.
import type { List, RootContent } from 'mdast';
import { plainText } from '../parser';
import type { Detector } from './types';

const PRO = /\b(?:pros?|advantages?|benefits?|upsides?|for)\b/i;
const CON = /\b(?:cons?|disadvantages?|drawbacks?|downsides?|against|risks?)\b/i;

/** The trimmed plain texts of a list's items, empty ones dropped. */
export function itemTexts(list: List): string[] {
  return list.children.map((item) => plainText(item).trim()).filter((text) => text !== '');
}

const bullets = (node: RootContent | undefined): node is List => node?.type === 'list' && !node.ordered;

export const detectComparison: Detector = (nodes, at, hint) => {
  const [a, listA, b, listB] = nodes.slice(at, at + 4);
  if (a?.type !== 'heading' || b?.type !== 'heading' || !bullets(listA) || !bullets(listB)) return null;
  const left = { title: plainText(a).trim(), items: itemTexts(listA) };
  const right = { title: plainText(b).trim(), items: itemTexts(listB) };
  if (left.items.length === 0 || right.items.length === 0) return null;
  const tone = PRO.test(left.title) && CON.test(right.title) ? 'pro-con' : 'neutral';
  const data = { left, right, tone } as const;
  if (hint === 'comparison') return { kind: 'comparison', confidence: 1, consumed: 4, forced: true, data };
  const confidence = a.depth !== b.depth ? 0.25 : tone === 'pro-con' ? 0.85 : 0.4;
  return { kind: 'comparison', confidence, consumed: 4, forced: false, data };
};
